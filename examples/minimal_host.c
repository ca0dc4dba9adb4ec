/*
 * minimal_host: the smallest host of veloshell. It loads the module from its own folder,
 * subscribes one code for real-time quotes, pumps messages and prints the first quote.
 * Beside the executable: veloshell.dll (libveloshell.so), veloapi.dll (libveloapi.so),
 * data_svr.ini and bakdata.ini (see data_svr.ini here) and a folder named log.
 * Usage: minimal_host [M,CODE]   (default 1,600000: Shanghai 600000)
 */
#include <stdio.h>
#include <string.h>

#include "veloshell/function_numbers.h"
#include "veloshell/host_abi.h"
#include "veloshell/records.h"
#ifdef _WIN32
#include <windows.h>
static HWND g_window;
static LRESULT CALLBACK WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp);
#else
#include <dlfcn.h>
#include <unistd.h>
#include "veloshell/posix_messages.h"
static VsPosixGetMessageFn g_getMessage;
#endif

static int g_done; /* 1: a quote was printed */

/* The 80-bit extended value of a THostQuote field, as a double. */
static double Extended(const uint8_t *p) {
    uint64_t mantissa = 0;
    int exponent = ((p[9] & 0x7F) << 8) | p[8], i;
    for (i = 7; i >= 0; i--) mantissa = (mantissa << 8) | p[i];
    if (exponent == 0 && mantissa == 0) return 0.0;
    double v = (double)mantissa / 9223372036854775808.0; /* 2^63 */
    for (; exponent > 16383; exponent--) v *= 2;
    for (; exponent < 16383; exponent++) v /= 2;
    return (p[9] & 0x80) ? -v : v;
}

/* One posted message: 2025/263 points at the code's notification list (provider-owned,
 * read in place, valid while the message is handled); 2028 is a connection notice. */
static void OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (message == VS_WM_STATUS) printf("connection notice %d\n", (int)wParam);
    if (message != VS_WM_QUOTE || wParam != VS_QUOTE_WPARAM) return;
    const VsList *list = (const VsList *)lParam;
    if (!list || list->count < 1) return;
    const THostQuote *q = (const THostQuote *)list->items[0]; /* output mode 1 */
    printf("quote %c %.*s last %.3f prev %.3f volume %.0f\n", q->Market[1], q->Code[0], (const char *)q->Code + 1,
           Extended(q->Last), Extended(q->PrevClose), Extended(q->Volume));
    g_done = Extended(q->Last) > 0;
}

/* Runs the message loop for up to ms milliseconds: the provider's one-second tick runs
 * inside it, so the thread that called getvelohqInstance must pump. */
static void Pump(int ms) {
#ifdef _WIN32
    DWORD end = GetTickCount() + (DWORD)ms;
    MSG msg;
    for (int left = ms; !g_done && left > 0; left = (int)(end - GetTickCount())) {
        MsgWaitForMultipleObjects(0, NULL, FALSE, (DWORD)left, QS_ALLINPUT);
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
#else
    VsPosixMessage m;
    for (int left = ms; !g_done && left > 0; left -= 50)
        if (g_getMessage(&m, 50)) OnMessage(m.message, m.wParam, m.lParam);
#endif
}

#ifdef _WIN32
static LRESULT CALLBACK WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == VS_WM_QUOTE || m == VS_WM_STATUS) return OnMessage(m, (intptr_t)wp, (intptr_t)lp), 0;
    return DefWindowProcA(w, m, wp, lp);
}
#endif

int main(int argc, char **argv) {
    char codes[64], path[4096];
    snprintf(codes, sizeof codes, "%s|", argc > 1 ? argv[1] : "1,600000"); /* market, comma, code, bar */
#ifdef _WIN32
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path - 16);
    while (n > 0 && path[n - 1] != '\\') n--;
    strcpy(path + n, "veloshell.dll");
    HMODULE module = LoadLibraryA(path);
    /* Through void (*)(void): FARPROC has no parameters, the exports do. */
    VsGetInstanceFn getInstance =
        module ? (VsGetInstanceFn)(void (*)(void))GetProcAddress(module, "getvelohqInstance") : NULL;
    VsFinalizeFn finalize = module ? (VsFinalizeFn)(void (*)(void))GetProcAddress(module, "finalize") : NULL;
    WNDCLASSA wc = {0};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = "minimal_host";
    RegisterClassA(&wc);
    g_window = CreateWindowExA(0, "minimal_host", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
    uint32_t window = (uint32_t)(uintptr_t)g_window;
#else
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 32);
    while (n > 0 && path[n - 1] != '/') n--;
    strcpy(path + (n > 0 ? n : 0), "libveloshell.so");
    void *module = dlopen(path, RTLD_NOW);
    VsGetInstanceFn getInstance = module ? (VsGetInstanceFn)dlsym(module, "getvelohqInstance") : NULL;
    VsFinalizeFn finalize = module ? (VsFinalizeFn)dlsym(module, "finalize") : NULL;
    g_getMessage = module ? (VsPosixGetMessageFn)dlsym(module, "vs_posix_get_message") : NULL;
    uint32_t window = 1; /* POSIX: any number of the host's choosing */
#endif
    if (!getInstance || !finalize) return fprintf(stderr, "cannot load %s\n", path), 1;
    /* Empty names: data_svr.ini and NEWHQSERVER.xml beside the executable. */
    VsProviderObject *provider = getInstance("", "");
    if (!provider) return fprintf(stderr, "the provider could not be constructed (is veloapi beside it?)\n"), 1;
    provider->table->RegisterStatusWindow(provider, window);
    /* Markets connect in the background; subscibe answers -1 while the market is not ready. */
    int result = -1;
    for (int tries = 0; tries < 20 && result != 0; tries++) {
        Pump(500);
        /* Host order (pSud, iFunc, hRecvWnd, iOutMode, bAutoUnsub); declared reversed. */
        result = provider->table->subscibe(provider, codes, VS_FUNC_REAL_TIME_L1, 0, 1, window);
    }
    printf("subscibe %s answered %d\n", codes, result);
    if (result == 0) Pump(10000);
    finalize(); /* no message of the provider may be read after this */
    return g_done ? 0 : 1;
}
