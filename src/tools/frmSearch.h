#pragma once

class frmMain;

namespace tools {

// The search command: aims the search dialog at the active child's text area and shows it.
void SearchCommand(frmMain& main);

} // namespace tools
