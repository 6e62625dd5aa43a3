#pragma once

#include <QStatusBar>

class QLabel;
class QLocale;

// The locale's short time format without seconds.
QString ShortTimeFormat(const QLocale& locale);
class QTimer;

// Three inset panels: a fixed text, and the date and time, which keep themselves current.
class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    QLabel* panel(int index) const; // 1, 2 or 3

private:
    void refresh();
    QLabel* m_panels[3] = {};
    QTimer* m_timer = nullptr;
};
