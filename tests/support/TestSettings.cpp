// Linked into every test program: before main, the places where programs keep
// their settings, data and caches point into the build tree, so that nothing a
// test does (a file dialog's history, say) lands in the user's own folders.

#include <stdlib.h>

#include <string>

namespace {

// On Windows the tests run under Wine, whose prefix, with the user's folders
// and registry, is inside the build tree already.
#ifndef _WIN32
[[maybe_unused]] const bool kSettingsMoved = [] {
    const std::string folder = QUORVANE_TEST_SETTINGS;
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
    return true;
}();
#endif

}  // namespace
