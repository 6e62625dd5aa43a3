#pragma once

#include <QString>

namespace platform
{

// Every line end (CR LF, lone CR, lone LF) made CR LF.
QString toCrLf(const QString& text);
// CR LF pairs made LF; lone CR and LF are left alone.
QString crLfToLf(const QString& text);

} // namespace platform
