// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QToolButton;

// The toolbar: buttons with their picture above their caption, wrapping onto more rows when
// the window is too narrow.
class ToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);

    // The button of a key, or null.
    QToolButton* button(const QString& key) const;
    QList<QToolButton*> buttons() const;

signals:
    void ButtonClick(const QString& key);
};
