// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;

namespace frame
{

// Tells of each new document window, so that a feature that works on document windows attaches
// itself to it (as KTextEditor's viewCreated does) and the frame names no feature.
class DocumentWindows : public QObject
{
    Q_OBJECT
signals:
    // A document window (a frmDocument): shown as the active child, its page filled and listed.
    void documentWindowCreated(QWidget* window);
};

} // namespace frame
