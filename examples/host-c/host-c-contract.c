/* host-c-contract: the promises of docs/host-api.md on the order of calls and threads, each
 * tried against arcview-shp-import.dll in turn, in plain C99.
 *
 *   host-c-contract PLUGIN.dll
 *
 *  1. RunPlugin before any InitPlugin returns 0 after the message box
 *     "GetLandscapeInfo raised exception C0000005".
 *  2. RunPlugin from a thread other than the one that loaded the DLL runs as usual (the dialog
 *     then has no owner) and returns 1. Inside it, from GetLayerInfo:
 *     - the record arrives cleared;
 *     - a re-entrant RunPlugin returns 0 at once, calling no entry and showing nothing;
 *     - InitPlugin with a second table leaves the running run on the first table.
 *  3. The next RunPlugin calls the second table: its GetLandscapeInfo reports no terrain layer,
 *     so the run shows E0112 and returns 0.
 * Every entry these runs have no use for is NULL in both tables.
 * A thread plays the user: it closes the import dialog as soon as it shows and answers every
 * message box with OK, keeping its text. Exits 0 when every promise held. */
#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "host-api.h"

#define DIALOG_CAPTION "ArcView Interface"
#define MESSAGE_BOX_TEXT 0xFFFF
#define ALREADY_OPEN "The shapefile import is already open; close it before starting it again"
#define MAX_BOXES 8

static struct {
    TRunPlugin RunPlugin;
    TInitPlugin InitPlugin;
    THostServices Second;
    int Failures;
    int Calls[2][kEntryCount]; /* per table: the calls of each entry */
    int NestedResult;          /* what the re-entrant RunPlugin returned */
    int ReEntered;
    volatile DWORD UiThread; /* the thread whose windows the user looks at */
    volatile LONG Stop;
    HANDLE RunDone;
    CRITICAL_SECTION Lock;
    int BoxCount;
    char Boxes[MAX_BOXES][256];
} g;

static void Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    fputs("host-c-contract: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    g.Failures++;
}

static int AllZero(const void* bytes, size_t size) {
    const uint8_t* b = bytes;
    size_t i;
    for (i = 0; i < size; ++i)
        if (b[i]) return 0;
    return 1;
}

/* The context word says which table an entry was called through: 0 the first, 1 the second. */
static void __stdcall GetLandscapeInfoEntry(uint32_t table, TLandscapeInfo* info) {
    g.Calls[table][kGetLandscapeInfo]++;
    if (!AllZero(info, sizeof *info)) Fail("GetLandscapeInfo: record not cleared");
    info->MaxX = info->MaxY = 1000;
    info->LayerCount = table == 0 ? 1 : 0;
}

static void __stdcall GetLayerInfoEntry(uint32_t table, int32_t index, TLayerInfo* info) {
    int before;
    g.Calls[table][kGetLayerInfo]++;
    if (!AllZero(info, sizeof *info)) Fail("GetLayerInfo: record not cleared");
    strcpy(info->Name, "Terrain");
    /* Once: a plug-in that let the nested run go on would come back here. */
    if (index != 0 || table != 0 || g.ReEntered++) return;
    before = g.Calls[0][kGetLandscapeInfo] + g.Calls[1][kGetLandscapeInfo];
    g.NestedResult = g.RunPlugin();
    if (g.Calls[0][kGetLandscapeInfo] + g.Calls[1][kGetLandscapeInfo] != before)
        Fail("the re-entrant RunPlugin called GetLandscapeInfo");
    g.InitPlugin(&g.Second);
}

static void __stdcall EndRunEntry(uint32_t table) { g.Calls[table][kEndRun]++; }

/* The entries these runs do not use are left NULL, as the page allows: a call of one would be
   an access violation, which the plug-in shows in a message box that no step here expects. */
static void FillTable(THostServices* services, uint32_t table) {
    int i;
    for (i = 0; i < kEntryCount; ++i) {
        services->Entries[i].Code = NULL;
        services->Entries[i].Context = table;
    }
    services->Entries[kGetLandscapeInfo].Code = (void*)GetLandscapeInfoEntry;
    services->Entries[kGetLayerInfo].Code = (void*)GetLayerInfoEntry;
    services->Entries[kEndRun].Code = (void*)EndRunEntry;
}

/* ---- The user: closes the dialog, answers message boxes ---- */

static int IsClass(HWND window, const char* name) {
    char text[64] = "";
    GetClassNameA(window, text, sizeof text);
    return strcmp(text, name) == 0;
}

static BOOL CALLBACK Answer(HWND window, LPARAM unused) {
    char text[256] = "";
    (void)unused;
    if (!IsWindowVisible(window)) return TRUE;
    GetWindowTextA(window, text, sizeof text);
    if (strcmp(text, DIALOG_CAPTION) == 0) {
        PostMessageA(window, WM_CLOSE, 0, 0);
    } else if (IsClass(window, "#32770") && GetDlgItem(window, MESSAGE_BOX_TEXT)) {
        GetWindowTextA(GetDlgItem(window, MESSAGE_BOX_TEXT), text, sizeof text);
        EnterCriticalSection(&g.Lock);
        if (g.BoxCount < MAX_BOXES) strcpy(g.Boxes[g.BoxCount++], text);
        LeaveCriticalSection(&g.Lock);
        /* Answered once: the box may still be visible at the next look. */
        ShowWindow(window, SW_HIDE);
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     (LPARAM)GetDlgItem(window, IDOK));
    }
    return TRUE;
}

static DWORD WINAPI PlayUser(LPVOID unused) {
    (void)unused;
    while (!g.Stop) {
        Sleep(20);
        if (g.UiThread) EnumThreadWindows(g.UiThread, Answer, 0);
    }
    return 0;
}

/* The boxes shown since the last look, one line; empty when there was none. */
static void TakeBoxes(char* text, size_t size) {
    int i;
    text[0] = '\0';
    EnterCriticalSection(&g.Lock);
    for (i = 0; i < g.BoxCount; ++i) {
        if (i) strncat(text, " | ", size - strlen(text) - 1);
        strncat(text, g.Boxes[i], size - strlen(text) - 1);
    }
    g.BoxCount = 0;
    LeaveCriticalSection(&g.Lock);
}

static int32_t RunOnThisThread(void) {
    g.UiThread = GetCurrentThreadId();
    return g.RunPlugin();
}

/* The thread stays until the process ends: Wine tears down the windows a thread leaves behind
   (its input method window among them) when it exits, and under an X server without a window
   manager that can race with their unmapping. */
static DWORD WINAPI RunOnOtherThread(LPVOID result) {
    *(int32_t*)result = RunOnThisThread();
    SetEvent(g.RunDone);
    Sleep(INFINITE);
    return 0;
}

static void Expect(const char* step, int32_t result, int32_t wanted, const char* boxes,
                   const char* wantedBoxes) {
    printf("%-34s RunPlugin %ld, boxes: %s\n", step, (long)result, boxes[0] ? boxes : "none");
    if (result != wanted) Fail("%s: RunPlugin returned %ld", step, (long)result);
    if (strcmp(boxes, wantedBoxes) != 0) Fail("%s: wanted the boxes '%s'", step, wantedBoxes);
}

int main(int argc, char** argv) {
    THostServices first;
    HMODULE plugin;
    HANDLE user, runner;
    int32_t result = -1;
    char boxes[1024];

    if (argc != 2) {
        fputs("usage: host-c-contract PLUGIN.dll\n", stderr);
        return 2;
    }
    plugin = LoadLibraryA(argv[1]);
    if (!plugin) {
        fprintf(stderr, "host-c-contract: cannot load %s\n", argv[1]);
        return 1;
    }
    g.InitPlugin = (TInitPlugin)(TAnyFunction)GetProcAddress(plugin, "InitPlugin");
    g.RunPlugin = (TRunPlugin)(TAnyFunction)GetProcAddress(plugin, "RunPlugin");
    if (!g.InitPlugin || !g.RunPlugin) return 1;
    InitializeCriticalSection(&g.Lock);
    FillTable(&first, 0);
    FillTable(&g.Second, 1);
    user = CreateThread(NULL, 0, PlayUser, NULL, 0, NULL);
    if (!user) return 1;

    result = RunOnThisThread();
    TakeBoxes(boxes, sizeof boxes);
    Expect("before InitPlugin", result, 0, boxes, "GetLandscapeInfo raised exception C0000005");

    g.InitPlugin(&first);
    g.RunDone = CreateEventA(NULL, TRUE, FALSE, NULL);
    runner = CreateThread(NULL, 0, RunOnOtherThread, &result, 0, NULL);
    if (!g.RunDone || !runner) return 1;
    WaitForSingleObject(g.RunDone, INFINITE);
    TakeBoxes(boxes, sizeof boxes);
    Expect("on another thread", result, 1, boxes, ALREADY_OPEN);
    printf("%-34s RunPlugin %ld\n", "  re-entrant, from GetLayerInfo", (long)g.NestedResult);
    if (g.NestedResult != 0) Fail("the re-entrant RunPlugin returned %ld", (long)g.NestedResult);
    if (g.Calls[0][kGetLandscapeInfo] != 1 || g.Calls[0][kGetLayerInfo] != 1 ||
        g.Calls[0][kEndRun] != 1 || g.Calls[1][kGetLandscapeInfo] || g.Calls[1][kEndRun])
        Fail("the run did not stay on its table: first %d/%d/%d, second %d/%d",
             g.Calls[0][kGetLandscapeInfo], g.Calls[0][kGetLayerInfo], g.Calls[0][kEndRun],
             g.Calls[1][kGetLandscapeInfo], g.Calls[1][kEndRun]);

    result = RunOnThisThread();
    TakeBoxes(boxes, sizeof boxes);
    Expect("after InitPlugin during the run", result, 0, boxes,
           "E0112 No terrain layers available for data to be imported into");
    if (g.Calls[1][kGetLandscapeInfo] != 1) Fail("the second table was not called");

    g.Stop = 1;
    WaitForSingleObject(user, INFINITE);
    printf("%s\n", g.Failures ? "FAILED" : "ok");
    return g.Failures ? 1 : 0;
}
