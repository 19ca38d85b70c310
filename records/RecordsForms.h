#pragma once
// Plugs the windows and commands of the records module into the main window's menus.
void RegisterRecordsForms();
