// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What tests of the core library share; no widgets.

#include <QByteArray>
#include <QString>

// A file's whole contents written or read; "(cannot read)" for a file that cannot be read.
bool writeFileBytes(const QString& path, const QByteArray& bytes);
QByteArray readFileBytes(const QString& path);

// Text in another encoding ("CP932", "EUC-JP"), converted by glibc's iconv rather than by the
// code under test; empty when a character does not convert.
QByteArray iconvFromUtf8(const char* encoding, const QString& text);
