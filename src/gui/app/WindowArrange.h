// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMdiArea;

// The arrangements Qt's MDI area lacks.
void TileHorizontally(QMdiArea* area); // one above the other, each as wide as the area
void TileVertically(QMdiArea* area);   // side by side, each as high as the area
void ArrangeIcons(QMdiArea* area);     // minimized windows lined up along the bottom
