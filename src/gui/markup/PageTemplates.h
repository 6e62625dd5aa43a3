// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace frame
{
class MainFrame;
}

namespace markup
{

// Each opens a new untitled document window holding its template, caret at 0.
void NewDocument(frame::MainFrame& main);
void frameR(frame::MainFrame& main);
void frameC(frame::MainFrame& main);

} // namespace markup
