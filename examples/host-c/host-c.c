/* host-c: the smallest complete host of arcview-shp-import.dll, in plain C99, written from
 * docs/host-api.md alone.
 *
 *   host-c PLUGIN.dll FILE.shp POINTS PARTS VERTICES [FILE.shp POINTS PARTS VERTICES ...]
 *
 * Loads the plug-in, serves it the 32-entry host table with one terrain layer, and runs it.
 * A second thread plays the user: for each file it chooses the file through the dialog's open
 * dialog, presses Import and waits for "Completed", and at the end it presses Exit. The host
 * counts what arrives in each import: points, parts (polyline parts and polygon rings) and
 * vertices. It exits 0 only when RunPlugin returned 1, each import brought exactly the counts
 * given for its file, and nothing else went wrong (an unused entry called, a call out of
 * order, a record whose reserved bytes are not zero, a message box from the plug-in). */
#include <windows.h>

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host-api.h"

/* ---- The host: one layer, counts per import ---- */

#define LAYER_NAME "Terrain"
#define POINT_PARAM1 1.5
#define POINT_PARAM2 -2.25
#define MAX_IMPORTS 16

typedef struct TCounts {
    long Points, Parts, Vertices;
} TCounts;

static struct {
    volatile LONG Failures; /* from both threads */
    int LandscapeCalls, EndRunCalls;
    volatile LONG LayerInfoCalls; /* read by the driver thread to see an import start */
    int Imports;                  /* imports started: GetLayerInfo calls after the list */
    TCounts Counts[MAX_IMPORTS];
    int Received; /* the extent of everything received, copied during the calls */
    float MinX, MinY, MaxX, MaxY;
} gHost;

static void Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    fputs("host-c: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    InterlockedIncrement(&gHost.Failures);
}

/* The used entries' context is the address of the host; the unused ones' is their number. */
static uint32_t HostContext(void) { return (uint32_t)(uintptr_t)&gHost; }

static void CheckContext(uint32_t context, const char* entry) {
    if (context != HostContext())
        Fail("%s received context 0x%08lx", entry, (unsigned long)context);
}

static void Extend(float x, float y) {
    if (!gHost.Received || x < gHost.MinX) gHost.MinX = x;
    if (!gHost.Received || y < gHost.MinY) gHost.MinY = y;
    if (!gHost.Received || x > gHost.MaxX) gHost.MaxX = x;
    if (!gHost.Received || y > gHost.MaxY) gHost.MaxY = y;
    gHost.Received = 1;
}

static int AllZero(const uint8_t* bytes, size_t size) {
    size_t i;
    for (i = 0; i < size; ++i)
        if (bytes[i]) return 0;
    return 1;
}

static void __stdcall GetLandscapeInfoEntry(uint32_t context, TLandscapeInfo* info) {
    CheckContext(context, "GetLandscapeInfo");
    /* The plug-in clears the record before each call: what is not written here is zero. */
    if (!AllZero((const uint8_t*)info, sizeof *info)) Fail("GetLandscapeInfo: record not cleared");
    gHost.LandscapeCalls++;
    info->MinX = 0;
    info->MinY = 0;
    info->MaxX = 1000;
    info->MaxY = 1000;
    info->LayerCount = 1;
}

static void __stdcall GetLayerInfoEntry(uint32_t context, int32_t index, TLayerInfo* info) {
    const double p1 = POINT_PARAM1, p2 = POINT_PARAM2;
    CheckContext(context, "GetLayerInfo");
    if (!AllZero((const uint8_t*)info, sizeof *info)) Fail("GetLayerInfo: record not cleared");
    if (gHost.LandscapeCalls != 1 || gHost.EndRunCalls) Fail("GetLayerInfo outside the run");
    if (index != 0) Fail("GetLayerInfo for layer %ld of 1", (long)index);
    memset(info->Name, 0, sizeof info->Name);
    memcpy(info->Name, LAYER_NAME, strlen(LAYER_NAME));
    memcpy(info->PointParam1, &p1, sizeof p1);
    memcpy(info->PointParam2, &p2, sizeof p2);
    /* The first call fills the layer list; every later one starts an import. */
    if (gHost.LayerInfoCalls >= 1) {
        if (gHost.Imports == MAX_IMPORTS)
            Fail("more than %d imports", MAX_IMPORTS);
        else
            gHost.Imports++;
    }
    InterlockedIncrement(&gHost.LayerInfoCalls);
}

/* The counts of the import under way, or NULL (and a failure) outside one. */
static TCounts* CurrentImport(const char* entry) {
    if (gHost.Imports == 0 || gHost.EndRunCalls) {
        Fail("%s outside an import", entry);
        return NULL;
    }
    return &gHost.Counts[gHost.Imports - 1];
}

static void __stdcall AddPointEntry(uint32_t context, TPointRecord* record) {
    TCounts* counts;
    CheckContext(context, "AddPoint");
    if (record->Reserved1 || record->Reserved2 ||
        !AllZero(record->Unused28, sizeof record->Unused28))
        Fail("AddPoint: reserved bytes not zero");
    if (record->LayerIndex != 0) Fail("AddPoint into layer %ld", (long)record->LayerIndex);
    if (record->Param1 != (float)POINT_PARAM1 || record->Param2 != (float)POINT_PARAM2)
        Fail("AddPoint with values %g, %g", record->Param1, record->Param2);
    Extend(record->X, record->Y);
    if ((counts = CurrentImport("AddPoint")) != NULL) counts->Points++;
}

/* Polyline parts and polygon rings alike; the vertices are valid only during the call. */
static void ReceivePart(uint32_t context, const TPartRecord* record, const char* entry) {
    TCounts* counts;
    int32_t i;
    CheckContext(context, entry);
    if (record->Reserved1 || record->Reserved2) Fail("%s: reserved words not zero", entry);
    if (record->LayerIndex != 0) Fail("%s into layer %ld", entry, (long)record->LayerIndex);
    if (record->VertexCount < 1 || !record->Vertices) {
        Fail("%s with %ld vertices at %p", entry, (long)record->VertexCount,
             (void*)record->Vertices);
        return;
    }
    for (i = 0; i < record->VertexCount; ++i) Extend(record->Vertices[i].X, record->Vertices[i].Y);
    if ((counts = CurrentImport(entry)) != NULL) {
        counts->Parts++;
        counts->Vertices += record->VertexCount;
    }
}

static void __stdcall AddLineEntry(uint32_t context, TLineRecord* record) {
    ReceivePart(context, record, "AddLine");
}

static void __stdcall AddPolygonEntry(uint32_t context, TPolygonRecord* record) {
    ReceivePart(context, record, "AddPolygon");
}

static void __stdcall EndRunEntry(uint32_t context) {
    CheckContext(context, "EndRun");
    gHost.EndRunCalls++;
}

/* One function serves all 26 entries that the plug-in never calls. */
static void __stdcall UnusedEntry(uint32_t context) {
    Fail("unused entry %lu called", (unsigned long)context);
}

/* ---- The driver thread: plays the user through window messages ---- */

#define DIALOG_CAPTION "ArcView Interface"
#define CONTROL_NAME_PROPERTY "OrvControlName"
#define OPEN_DIALOG_FILE_NAME 0x47C /* the file name field of the common open dialog */
#define MESSAGE_BOX_TEXT 0xFFFF
#define STEP_TIMEOUT_MS 60000

static struct {
    DWORD UiThread;
    volatile LONG RunReturned;
    HWND Dialog;
    int FileCount;
    char** Files; /* full paths */
} gDriver;

enum TWindowKind { kDialogWindow, kOpenDialogWindow, kMessageBoxWindow };

typedef struct TWindowSearch {
    enum TWindowKind Kind;
    HWND Found;
} TWindowSearch;

static int IsClass(HWND window, const char* name) {
    char text[64] = "";
    GetClassNameA(window, text, sizeof text);
    return strcmp(text, name) == 0;
}

static BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
    TWindowSearch* search = (TWindowSearch*)param;
    char caption[64] = "";
    int match = 0;
    switch (search->Kind) {
    case kDialogWindow:
        GetWindowTextA(window, caption, sizeof caption);
        match = IsWindowVisible(window) && strcmp(caption, DIALOG_CAPTION) == 0;
        break;
    case kOpenDialogWindow:
        match = IsWindowVisible(window) && IsClass(window, "#32770") &&
                GetDlgItem(window, OPEN_DIALOG_FILE_NAME) != NULL;
        break;
    case kMessageBoxWindow:
        match = window != gDriver.Dialog && IsClass(window, "#32770") &&
                GetDlgItem(window, MESSAGE_BOX_TEXT) != NULL &&
                GetDlgItem(window, OPEN_DIALOG_FILE_NAME) == NULL;
        break;
    }
    if (match) search->Found = window;
    return !match;
}

static HWND FindWindowOfKind(enum TWindowKind kind) {
    TWindowSearch search;
    search.Kind = kind;
    search.Found = NULL;
    EnumThreadWindows(gDriver.UiThread, MatchWindow, (LPARAM)&search);
    return search.Found;
}

typedef struct TControlSearch {
    const char* Name;
    HWND Found;
} TControlSearch;

static BOOL CALLBACK MatchControl(HWND window, LPARAM param) {
    TControlSearch* search = (TControlSearch*)param;
    ATOM atom = (ATOM)(UINT_PTR)GetPropA(window, CONTROL_NAME_PROPERTY);
    char name[128] = "";
    if (atom && GlobalGetAtomNameA(atom, name, sizeof name) && strcmp(name, search->Name) == 0) {
        search->Found = window;
        return FALSE;
    }
    return TRUE;
}

static HWND Control(const char* name) {
    TControlSearch search;
    search.Name = name;
    search.Found = NULL;
    EnumChildWindows(gDriver.Dialog, MatchControl, (LPARAM)&search);
    if (!search.Found) Fail("the dialog has no control %s", name);
    return search.Found;
}

static void TextOf(HWND window, char* text, int size) {
    text[0] = '\0';
    SendMessageA(window, WM_GETTEXT, (WPARAM)size, (LPARAM)text);
}

/* Any message box is a failure here: its text is reported and it is answered with OK.
   Returns whether there was one. */
static int AnswerMessageBoxes(void) {
    HWND box;
    int any = 0;
    while ((box = FindWindowOfKind(kMessageBoxWindow)) != NULL) {
        char text[512];
        int waited;
        TextOf(GetDlgItem(box, MESSAGE_BOX_TEXT), text, sizeof text);
        Fail("the plug-in showed a message box: %s", text);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(box, IDOK));
        for (waited = 0; IsWindow(box) && waited < STEP_TIMEOUT_MS; waited += 10) Sleep(10);
        any = 1;
    }
    return any;
}

/* Polls until condition(arg) holds; 0 when the run has returned, the step timed out, or (when
   stopAtBox is set) a message box came up, which ends the steps at once. */
static int WaitFor(int (*condition)(void*), void* arg, const char* what, int stopAtBox) {
    int waited;
    for (waited = 0; waited < STEP_TIMEOUT_MS; waited += 10) {
        if (AnswerMessageBoxes() && stopAtBox) return 0;
        if (condition(arg)) return 1;
        if (gDriver.RunReturned) return 0;
        Sleep(10);
    }
    Fail("timed out waiting for %s", what);
    return 0;
}

static int DialogShown(void* unused) {
    (void)unused;
    return (gDriver.Dialog = FindWindowOfKind(kDialogWindow)) != NULL;
}
static int OpenDialogShown(void* found) {
    return (*(HWND*)found = FindWindowOfKind(kOpenDialogWindow)) != NULL;
}
static int WindowGone(void* window) { return !IsWindow(*(HWND*)window); }
static int WindowEnabled(void* window) { return IsWindowEnabled(*(HWND*)window) != 0; }
static int ImportStarted(void* callsBefore) { return gHost.LayerInfoCalls > *(LONG*)callsBefore; }
typedef struct TImportControls {
    HWND Button, Count;
} TImportControls;
static int ImportEnded(void* controls) {
    const TImportControls* c = controls;
    char text[32];
    TextOf(c->Count, text, sizeof text);
    return strcmp(text, "Completed") == 0 && IsWindowEnabled(c->Button);
}

/* Choose the file through the open dialog, press Import, wait for "Completed". */
static int ImportFile(const char* path) {
    HWND fileButton = Control("SHPFileButton"), open = NULL;
    TImportControls import;
    LONG callsBefore;
    import.Button = Control("ImportButton");
    import.Count = Control("ImportCountEdit");
    if (!fileButton || !import.Button || !import.Count) return 0;
    PostMessageA(fileButton, BM_CLICK, 0, 0);
    if (!WaitFor(OpenDialogShown, &open, "the open dialog", 1)) return 0;
    SendMessageA(GetDlgItem(open, OPEN_DIALOG_FILE_NAME), WM_SETTEXT, 0, (LPARAM)path);
    PostMessageA(GetDlgItem(open, IDOK), BM_CLICK, 0, 0);
    if (!WaitFor(WindowGone, &open, "the open dialog to close", 1)) return 0;
    /* The file is checked before the dialog takes the next message, so the click posted now
       comes after that; Import is enabled once the first file has been checked. */
    if (!WaitFor(WindowEnabled, &import.Button, "the Import button", 1)) return 0;
    callsBefore = gHost.LayerInfoCalls;
    PostMessageA(import.Button, BM_CLICK, 0, 0);
    /* An import starts with GetLayerInfo; the count field shows the last import's end until
       then. */
    return WaitFor(ImportStarted, &callsBefore, "the import to start", 1) &&
           WaitFor(ImportEnded, &import, "the import to end", 1);
}

static DWORD WINAPI DriveDialog(LPVOID unused) {
    int i, ok;
    HWND exitButton;
    (void)unused;
    if (!WaitFor(DialogShown, NULL, "the dialog", 0)) return 0;
    for (i = 0, ok = 1; ok && i < gDriver.FileCount; ++i) ok = ImportFile(gDriver.Files[i]);
    if (ok && (exitButton = Control("CancelBtn")) != NULL)
        PostMessageA(exitButton, BM_CLICK, 0, 0);
    else
        PostMessageA(gDriver.Dialog, WM_CLOSE, 0, 0); /* the close box */
    if (!WaitFor(WindowGone, &gDriver.Dialog, "the dialog to close", 0)) {
        if (gDriver.RunReturned) return 0;
        fputs("host-c: the dialog does not close\n", stderr);
        ExitProcess(1);
    }
    return 0;
}

/* ---- main ---- */

static char* FullPath(const char* path) {
    char* full = malloc(MAX_PATH);
    if (!full || !GetFullPathNameA(path, MAX_PATH, full, NULL)) {
        fprintf(stderr, "host-c: bad path %s\n", path);
        exit(2);
    }
    return full;
}

static long Number(const char* text) {
    char* end;
    long value = strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0) {
        fprintf(stderr, "host-c: not a count: %s\n", text);
        exit(2);
    }
    return value;
}

int main(int argc, char** argv) {
    THostServices table;
    HMODULE plugin;
    TDescribePlugin describePlugin;
    TInitPlugin initPlugin;
    TRunPlugin runPlugin;
    char name[64];
    int32_t kind = -1, result;
    HANDLE driver;
    int i, files;

    if (argc < 6 || (argc - 2) % 4 != 0) {
        fputs(
            "usage: host-c PLUGIN.dll FILE.shp POINTS PARTS VERTICES [FILE.shp POINTS PARTS "
            "VERTICES ...]\n",
            stderr);
        return 2;
    }
    files = (argc - 2) / 4;
    if (files > MAX_IMPORTS) {
        fprintf(stderr, "host-c: at most %d files\n", MAX_IMPORTS);
        return 2;
    }
    gDriver.FileCount = files;
    gDriver.Files = malloc(sizeof(char*) * (size_t)files);
    if (!gDriver.Files) return 1;
    for (i = 0; i < files; ++i) gDriver.Files[i] = FullPath(argv[2 + 4 * i]);

    plugin = LoadLibraryA(FullPath(argv[1]));
    if (!plugin) {
        fprintf(stderr, "host-c: cannot load %s (error %lu)\n", argv[1],
                (unsigned long)GetLastError());
        return 1;
    }
    describePlugin = (TDescribePlugin)(TAnyFunction)GetProcAddress(plugin, "DescribePlugin");
    initPlugin = (TInitPlugin)(TAnyFunction)GetProcAddress(plugin, "InitPlugin");
    runPlugin = (TRunPlugin)(TAnyFunction)GetProcAddress(plugin, "RunPlugin");
    if (!describePlugin || !initPlugin || !runPlugin) {
        fprintf(stderr, "host-c: %s does not export DescribePlugin, InitPlugin and RunPlugin\n",
                argv[1]);
        return 1;
    }

    /* 19 bytes: the name and its zero; nothing beyond them. */
    memset(name, 0x7F, sizeof name);
    describePlugin(name, &kind);
    if (memcmp(name, "Arcview SHP import", 19) != 0 || name[19] != 0x7F || kind != 2)
        Fail("DescribePlugin wrote \"%.18s\", kind %ld", name, (long)kind);
    printf("plug-in     %s (kind %ld)\n", name, (long)kind);

    /* The table lives on the stack: the plug-in keeps its own copy. */
    for (i = 0; i < kEntryCount; ++i) {
        table.Entries[i].Code = (void*)UnusedEntry;
        table.Entries[i].Context = (uint32_t)i;
    }
    table.Entries[kGetLandscapeInfo].Code = (void*)GetLandscapeInfoEntry;
    table.Entries[kGetLayerInfo].Code = (void*)GetLayerInfoEntry;
    table.Entries[kAddPolygon].Code = (void*)AddPolygonEntry;
    table.Entries[kAddLine].Code = (void*)AddLineEntry;
    table.Entries[kAddPoint].Code = (void*)AddPointEntry;
    table.Entries[kEndRun].Code = (void*)EndRunEntry;
    table.Entries[kGetLandscapeInfo].Context = table.Entries[kGetLayerInfo].Context =
        table.Entries[kAddPolygon].Context = table.Entries[kAddLine].Context =
            table.Entries[kAddPoint].Context = table.Entries[kEndRun].Context = HostContext();
    initPlugin(&table);
    memset(&table, 0, sizeof table);

    gDriver.UiThread = GetCurrentThreadId();
    driver = CreateThread(NULL, 0, DriveDialog, NULL, 0, NULL);
    if (!driver) return 1;
    result = runPlugin();
    InterlockedExchange(&gDriver.RunReturned, 1);
    /* The driver may still be sending to a window of this thread: keep answering. */
    while (MsgWaitForMultipleObjects(1, &driver, FALSE, INFINITE, QS_ALLINPUT) ==
           WAIT_OBJECT_0 + 1) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    CloseHandle(driver);

    printf("RunPlugin   returned %ld\n", (long)result);
    if (result != 1) Fail("RunPlugin returned %ld", (long)result);
    if (gHost.LandscapeCalls != 1) Fail("GetLandscapeInfo called %d times", gHost.LandscapeCalls);
    if (gHost.EndRunCalls != 1) Fail("EndRun called %d times", gHost.EndRunCalls);
    if (gHost.Imports != files) Fail("%d imports for %d files", gHost.Imports, files);
    for (i = 0; i < files && i < gHost.Imports; ++i) {
        const TCounts* got = &gHost.Counts[i];
        TCounts want;
        want.Points = Number(argv[3 + 4 * i]);
        want.Parts = Number(argv[4 + 4 * i]);
        want.Vertices = Number(argv[5 + 4 * i]);
        printf("import %d    %s: %ld points, %ld parts, %ld vertices\n", i + 1, gDriver.Files[i],
               got->Points, got->Parts, got->Vertices);
        if (got->Points != want.Points || got->Parts != want.Parts ||
            got->Vertices != want.Vertices)
            Fail("%s: wanted %ld points, %ld parts, %ld vertices", gDriver.Files[i], want.Points,
                 want.Parts, want.Vertices);
    }
    if (gHost.Received)
        printf("extent      %g,%g to %g,%g\n", gHost.MinX, gHost.MinY, gHost.MaxX, gHost.MaxY);
    FreeLibrary(plugin);
    printf("%s\n", gHost.Failures ? "FAILED" : "ok");
    return gHost.Failures ? 1 : 0;
}
