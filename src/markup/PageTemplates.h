#pragma once

class frmMain;

namespace markup
{

// Each opens a new untitled document window holding its template, caret at 0.
void NewDocument(frmMain& main);
void frameR(frmMain& main);
void frameC(frmMain& main);

} // namespace markup
