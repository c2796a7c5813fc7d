#pragma once

// Shows the console's message boxes as modal boxes over the active window.
void InstallMessageBoxPresenter();
