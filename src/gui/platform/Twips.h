// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform
{

// Window places and sizes are kept in twips, 1440 to the inch.
constexpr int TwipsPerInch = 1440;

int logicalDpiX();
int logicalDpiY();

int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
double pixelsToTwipsX(int pixels);
double pixelsToTwipsY(int pixels);

QPoint twipsToPixels(double left, double top);
QSize twipsToPixelsSize(double width, double height);
QRect twipsToPixelsRect(double left, double top, double width, double height);
// The short name the forms lay out their controls with.
inline QRect twips(double left, double top, double width, double height)
{
    return twipsToPixelsRect(left, top, width, height);
}

} // namespace platform
