#pragma once
#include "Shots.h"

namespace quillon {

class MainFrame;
class Session;

// The device settings dialog on each page, enabled and not, the pages' other layouts and the
// help boxes, in English and Traditional Chinese, over the window.
void ShowSettingsDialogs(Shots& shots, MainFrame& frame, Session& session);

} // namespace quillon
