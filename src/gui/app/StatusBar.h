// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStatusBar>

class QLabel;
class QTimer;

// Three inset panels: a fixed text, and the date and time, which keep themselves current.
// The text panel takes the width the others leave; no panel is narrower than 1440 twips, and
// a bar too narrow for them all is cut off at the right instead of squeezing them.
class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    QLabel* panel(int index) const; // 1, 2 or 3

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layoutPanels();
    QLabel* m_panels[3] = {};
    QTimer* m_timer = nullptr;
};
