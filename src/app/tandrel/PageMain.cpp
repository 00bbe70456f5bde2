// The page's main. What the page does differently from a desktop goes in Page*.cpp files like
// this one (the desktop's in Desktop*.cpp), not in #if blocks in shared code.
#include "app/tandrel/Options.h"
#include "app/tandrel/Window.h"

#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {
// The ad mode the page's address asks for (web/index.html passes it as a command line).
std::string g_adSdk; // global: main reads it, the game starts later from an argument-less JS callback
} // namespace

// The page's entry: the player's progress lives in the browser's IndexedDB, mounted at /data
// and read in before the game starts (IDBFS only loads asynchronously).
extern "C" EMSCRIPTEN_KEEPALIVE void tandrel_web_start()
{
    Tandrel::App::Options options;
    options.DataDirectory = "/data";
    options.AssetsDirectory = "/assets";
    // No ad network serves this page: skipping a level and unlocking a skin are granted at
    // once, unless a development build's address asks for the simulated one.
    options.AdSdk = g_adSdk;
    if (int code = Tandrel::App::RunWindow(options, "tandrel", std::chrono::steady_clock::now()); code != 0)
        EM_ASM({ console.error('The game did not start (exit code ' + $0 + ')'); }, code);
}

int main(int argc, char** argv)
{
    // The same rules as the command line's: a mode a release build refuses, or one it does
    // not know, is a warning, and the page plays without it.
    try {
        g_adSdk = Tandrel::App::ParseOptions(std::vector<std::string>(argv + 1, argv + argc)).AdSdk;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tandrel: %s; the page plays without it\n", e.what());
    }
    EM_ASM({
        FS.mkdir('/data');
        FS.mount(IDBFS, {}, '/data');
        // One copy to IndexedDB at a time; a commit during one asks for another afterwards.
        var flushing = false;
        var again = false;
        var saved = 0;
        Module.tandrelFlush = function()
        {
            if (flushing) {
                again = true;
                return;
            }
            flushing = true;
            FS.syncfs(
                false, function(err) {
                    flushing = false;
                    if (err) {
                        console.error('Progress could not be saved: ' + err);
                    } else if (!again) {
                        saved += 1;
                        document.body.setAttribute('data-saved', String(saved));
                        console.log('Progress saved (' + saved + ')');
                    }
                    if (again) {
                        again = false;
                        Module.tandrelFlush();
                    }
                });
        };
        // A page sent away (its tab hidden, the phone's app switcher, the tab closing) may never
        // run again: whatever copy is owed goes now.
        document.addEventListener('visibilitychange', function() {
            if (document.visibilityState === 'hidden')
                Module.tandrelFlush();
        });
        window.addEventListener('pagehide', function() { Module.tandrelFlush(); });
        FS.syncfs(
            true, function(err) {
                if (err)
                    console.warn('Stored progress could not be read: ' + err);
                Module._tandrel_web_start();
            });
    });
    return 0;
}
