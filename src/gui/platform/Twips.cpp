// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform
{

namespace
{
QScreen* screen()
{
    return QGuiApplication::primaryScreen();
}
int toPixels(double twips, int dpi)
{
    return static_cast<int>(std::lround(twips * dpi / TwipsPerInch));
}
} // namespace

int logicalDpiX()
{
    QScreen* s = screen();
    return s ? qRound(s->logicalDotsPerInchX()) : 96;
}

int logicalDpiY()
{
    QScreen* s = screen();
    return s ? qRound(s->logicalDotsPerInchY()) : 96;
}

int twipsToPixelsX(double twips)
{
    return toPixels(twips, logicalDpiX());
}

int twipsToPixelsY(double twips)
{
    return toPixels(twips, logicalDpiY());
}

double pixelsToTwipsX(int pixels)
{
    return double(pixels) * TwipsPerInch / logicalDpiX();
}

double pixelsToTwipsY(int pixels)
{
    return double(pixels) * TwipsPerInch / logicalDpiY();
}

QPoint twipsToPixels(double left, double top)
{
    return {twipsToPixelsX(left), twipsToPixelsY(top)};
}

QSize twipsToPixelsSize(double width, double height)
{
    return {twipsToPixelsX(width), twipsToPixelsY(height)};
}

QRect twipsToPixelsRect(double left, double top, double width, double height)
{
    return {twipsToPixels(left, top), twipsToPixelsSize(width, height)};
}

} // namespace platform
