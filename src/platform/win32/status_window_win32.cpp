// TFrmDataDeal: a borderless, stay-on-top window of 387 x 78 client pixels, centred on
// the screen, font "宋体" 13 pixels high, holding the empty label lblInfo and the
// 300 ms timer tmrHide. The timer hides the window on every tick and stops once the
// label reads "行情服务就绪"; a double click hides it. It is never shown.
#include "platform/status_window.h"

#include <windows.h>

#include <atomic>

namespace vs {

namespace {

const char kClassName[] = "TFrmDataDeal";
const char kReadyText[] = "行情服务就绪";
constexpr UINT_PTR kHideTimer = 1;
constexpr int kLabelId = 1001;

LRESULT CALLBACK StatusWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == kHideTimer) {
            ShowWindow(hwnd, SW_HIDE);
            char text[64] = {};
            GetDlgItemTextA(hwnd, kLabelId, text, sizeof(text));
            if (lstrcmpA(text, kReadyText) == 0) KillTimer(hwnd, kHideTimer);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

void EnsureStatusWindow() {
    static std::atomic<bool> created{false};
    if (created.exchange(true)) return;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = StatusWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;

    RECT frame = {0, 0, 387, 78};
    AdjustWindowRectEx(&frame, WS_POPUP, FALSE, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    HWND hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP, x, y, width, height,
                                nullptr, nullptr, instance, nullptr);
    if (!hwnd) return;
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "宋体");
    HWND label = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 8, 8, 371, 62, hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLabelId)), instance, nullptr);
    if (label && font) SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetTimer(hwnd, kHideTimer, 300, nullptr);
}

} // namespace vs
