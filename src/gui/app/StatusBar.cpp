// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/StatusBar.h"

#include "core/app/StatusText.h"
#include "gui/platform/Twips.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTimer>

namespace
{
// Between two panels, as between the panels of a native status bar.
constexpr int PanelGap = 2;

// Asks for the width of its text, and never less than the panels' minimum.
class Panel : public QLabel
{
public:
    Panel(int minWidth, QWidget* parent) : QLabel(parent), m_minWidth(minWidth) {}
    QSize sizeHint() const override { return QLabel::sizeHint().expandedTo(QSize(m_minWidth, 0)); }

private:
    int m_minWidth;
};
} // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("sbStatusBar"));
    setSizeGripEnabled(false);
    setFixedHeight(platform::twipsToPixelsY(270));
    // The panels are placed by hand, not through the bar's layout, which would squeeze them.
    const int minWidth = platform::twipsToPixelsX(1440);
    for (auto& panel : m_panels) {
        panel = new Panel(minWidth, this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(2);
    }
    m_panels[0]->setText(QStringLiteral("ｽﾃｰﾀｽ"));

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

QSize StatusBar::minimumSizeHint() const
{
    // Never makes the window wider than its stored size: the bar is cut off instead.
    return {0, height()};
}

void StatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    layoutPanels();
}

void StatusBar::layoutPanels()
{
    const int dateWidth = m_panels[1]->sizeHint().width();
    const int timeWidth = m_panels[2]->sizeHint().width();
    const int rest = width() - dateWidth - timeWidth - 2 * PanelGap;
    const int textPanel = qMax(m_panels[0]->sizeHint().width(), rest);
    const int widths[3] = {textPanel, dateWidth, timeWidth};
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        m_panels[i]->setGeometry(x, 0, widths[i], height());
        x += widths[i] + PanelGap;
    }
}

void StatusBar::refresh()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    const QString date = StatusDateText(locale, now.date());
    const QString time = StatusTimeText(locale, now.time());
    if (date == m_panels[1]->text() && time == m_panels[2]->text())
        return;
    m_panels[1]->setText(date);
    m_panels[2]->setText(time);
    layoutPanels();
}
