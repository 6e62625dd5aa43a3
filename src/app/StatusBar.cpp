#include "app/StatusBar.h"

#include "platform/Twips.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>

namespace
{
// A panel asks for its minimum width but can be squeezed, so that the bar never makes the
// window wider than its stored size.
class Panel : public QLabel
{
public:
    Panel(int minWidth, QWidget* parent) : QLabel(parent), m_minWidth(minWidth) {}
    QSize sizeHint() const override { return QLabel::sizeHint().expandedTo(QSize(m_minWidth, 0)); }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    int m_minWidth;
};
} // namespace

QString ShortTimeFormat(const QLocale& locale)
{
    // Hours and minutes only: some locales' short format carries seconds.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    return format.remove(seconds);
}

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("sbStatusBar"));
    setSizeGripEnabled(false);
    setFixedHeight(platform::twipsToPixelsY(270));
    const int minWidth = platform::twipsToPixelsX(1440);
    for (int i = 0; i < 3; ++i) {
        auto* label = new Panel(minWidth, this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setContentsMargins(2, 0, 2, 0);
        m_panels[i] = label;
    }
    m_panels[0]->setText(QStringLiteral("ｽﾃｰﾀｽ"));
    addWidget(m_panels[0], 1);
    addPermanentWidget(m_panels[1]);
    addPermanentWidget(m_panels[2]);

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &StatusBar::refresh);
    m_timer->start();
    refresh();
}

QLabel* StatusBar::panel(int index) const
{
    return index >= 1 && index <= 3 ? m_panels[index - 1] : nullptr;
}

void StatusBar::refresh()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    m_panels[1]->setText(locale.toString(now.date(), QLocale::ShortFormat));
    m_panels[2]->setText(now.time().toString(ShortTimeFormat(locale)));
}
