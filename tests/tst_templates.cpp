#include "support/TestSupport.h"
class T : public QObject { Q_OBJECT private slots: void dummy() {} };
QUILLMERE_TEST_MAIN(T)
#include "tst_templates.moc"
