// One page that uses each browser library the game needs, so a broken cache or link flag
// shows here in seconds instead of deep inside the game: an SDL2 window with a WebGL2
// context, a cleared frame with an ImGui text over it, and a SQLite row on IDBFS that a reload
// must find again. It logs "probe ok" once the row is flushed to the browser's storage, and
// reports pointer events so a driver can check touch and mouse input arrive.
#include <SDL.h>
#include <sqlite3.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <GLES3/gl3.h>
#include <emscripten.h>

#include <cstdio>
#include <string>

namespace {

SDL_Window* window = nullptr;
int frames = 0;
int rowsBefore = -1;
bool stored = false;

enum class Storage { Mounting, Ready, Flushing, Flushed, Failed };
Storage storage = Storage::Mounting;

void Log(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Called from the page's script when a FS.syncfs finishes.
extern "C" EMSCRIPTEN_KEEPALIVE void ProbeSynced(int populate, int failed)
{
    if (failed) {
        storage = Storage::Failed;
        Log(fmt::format("probe error: syncfs({}) failed", populate ? "true" : "false"));
        return;
    }
    storage = populate ? Storage::Ready : Storage::Flushed;
}

bool Exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        Log(fmt::format("probe error: {}: {}", sql, message ? message : "?"));
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Counts the rows of earlier visits and adds this one, in its own committed transaction.
bool StoreVisit()
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2("/data/probe.sqlite3", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        Log(fmt::format("probe error: open: {}", sqlite3_errmsg(db)));
        sqlite3_close(db);
        return false;
    }
    // WAL needs shared memory, which IDBFS does not have; a truncated journal needs none.
    bool ok = Exec(db, "PRAGMA journal_mode=TRUNCATE") &&
              Exec(db, "CREATE TABLE IF NOT EXISTS visit(id INTEGER PRIMARY KEY, note TEXT NOT NULL)");
    sqlite3_stmt* count = nullptr;
    if (ok && sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM visit", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        rowsBefore = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    sqlite3_stmt* insert = nullptr;
    if (ok && sqlite3_prepare_v2(db, "INSERT INTO visit(note) VALUES(?1)", -1, &insert, nullptr) == SQLITE_OK) {
        const std::string note = nlohmann::json{{"frame", frames}}.dump();
        sqlite3_bind_text(insert, 1, note.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE;
    } else {
        ok = false;
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    Log(fmt::format("probe rows before: {}", rowsBefore));
    return ok;
}

void LogEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        Log(fmt::format("probe finger {} {:.3f} {:.3f}",
                        e.type == SDL_FINGERDOWN ? "down" : e.type == SDL_FINGERUP ? "up" : "move",
                        e.tfinger.x, e.tfinger.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches also arrive as mouse events with this id; only real mice count here.
        if (e.button.which != SDL_TOUCH_MOUSEID)
            Log(fmt::format("probe mouse {} {} {}", e.type == SDL_MOUSEBUTTONDOWN ? "down" : "up", e.button.x, e.button.y));
        break;
    default:
        break;
    }
}

void Frame()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        LogEvent(e);
    }

    if (storage == Storage::Ready && !stored) {
        stored = true;
        if (!StoreVisit()) {
            storage = Storage::Failed;
        } else {
            storage = Storage::Flushing;
            // One flush after the commit; the page learns of its end through ProbeSynced.
            EM_ASM({
                FS.syncfs(false, function(err) {
                    if (err) console.error('syncfs: ' + err);
                    Module._ProbeSynced(0, err ? 1 : 0);
                });
            });
        }
    }
    if (storage == Storage::Flushed) {
        storage = Storage::Ready;
        Log(fmt::format("probe ok rows={} frames={}", rowsBefore + 1, frames));
        EM_ASM({ document.body.dataset.probe = 'ok'; });
    }

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::Begin("probe", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoDecoration);
    ImGui::Text("Tandrel probe: frame %d, rows before %d", frames, rowsBefore);
    ImGui::End();
    ImGui::Render();

    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.1f, 0.45f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window);
    ++frames;
}

} // namespace

int main()
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
        Log(fmt::format("probe error: SDL_Init: {}", SDL_GetError()));
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window = SDL_CreateWindow("probe", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 360, 640,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        Log(fmt::format("probe error: no WebGL2 context: {}", SDL_GetError()));
        return 1;
    }
    Log(fmt::format("probe gl: {} / {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    // The sound device opens only to show it starts, playing silence; browsers keep audio
    // suspended until the first gesture, which SDL resumes by itself.
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = [](void*, Uint8* stream, int length) { SDL_memset(stream, 0, static_cast<size_t>(length)); };
    if (SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0) == 0)
        Log(fmt::format("probe audio: not opened: {}", SDL_GetError()));
    else
        Log("probe audio: device open");

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplSDL2_InitForOpenGL(window, gl);
    ImGui_ImplOpenGL3_Init("#version 300 es");
    Log(fmt::format("probe sqlite {} imgui {}", sqlite3_libversion(), ImGui::GetVersion()));

    // The store's folder lives in IndexedDB; read what earlier visits left before opening.
    EM_ASM({
        FS.mkdir('/data');
        FS.mount(IDBFS, {}, '/data');
        FS.syncfs(true, function(err) {
            if (err) console.error('syncfs: ' + err);
            Module._ProbeSynced(1, err ? 1 : 0);
        });
    });

    // The browser owns the loop: one frame per animation callback, never blocking.
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
