// The interface tables wayland-scanner generates for ext-idle-notify-v1, as C++:
// the project builds no C. The header comes first so that its declarations
// give the tables external linkage; their hidden visibility then comes too
// late for the compiler, which says so, and is given to the whole module
// anyway (CXX_VISIBILITY_PRESET hidden).
#include EXT_IDLE_NOTIFY_HEADER
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include "ext-idle-notify-v1-protocol.c"
#pragma GCC diagnostic pop
