#pragma once
// The desktop application from start to exit: the crash report, one instance per session,
// the settings and the language, the frame and its first search, the event loop, and an
// orderly close on the close box, SIGTERM or SIGINT alike.
namespace quillon {

int RunQuillonApplication(int argc, char** argv);

} // namespace quillon
