// A dialog for tests that records every message reaching it, shown
// modeless from a template the test registers.
#pragma once

#include <vector>

#include "ui/dialog.h"
#include "ui/dialog_template.h"
#include "ui/test_input.h"

struct ReceivedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingDialog : public CDialog {
public:
    explicit RecordingDialog(const DialogTemplate& t) : CDialog(static_cast<UINT>(t.id))
    {
        RegisterDialogTemplate(&t);
    }

    // Built, initialised and shown, with the events of showing delivered.
    bool Open()
    {
        uitest::EnsureWindowSystem();
        bool ok = Create() != FALSE;
        uitest::PumpEvents();
        return ok;
    }

    // The messages received with this id, in order.
    std::vector<ReceivedMessage> Received(UINT message) const
    {
        std::vector<ReceivedMessage> out;
        for (const ReceivedMessage& m : log)
            if (m.message == message)
                out.push_back(m);
        return out;
    }

    // WM_COMMAND notifications with this code from the control with this id.
    int Notifications(int id, WORD code) const
    {
        int n = 0;
        for (const ReceivedMessage& m : Received(WM_COMMAND))
            n += LOWORD(m.wParam) == static_cast<WORD>(id) && HIWORD(m.wParam) == code;
        return n;
    }

    std::vector<ReceivedMessage> log;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        log.push_back({message, wParam, lParam});
        return CDialog::WindowProc(message, wParam, lParam);
    }
};
