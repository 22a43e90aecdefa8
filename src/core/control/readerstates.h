#pragma once

#include <QMetaType>

namespace tl {

// The states and flow kinds the window, tlctl and the controller's parts share.
struct TReaderStates
{
    // Status modes of the window.
    enum class TMode { Disconnected = 0, Connected = 1, Exchange = 2, Idle = 3 };
    // What a flow of requests was started for. Each flow is a job of its own from its
    // first queued frame to its outcome, so a report about one never touches another.
    enum class TAction {
        Connect = 0,       // the identity request after the port opened
        Read = 1,          // options and every scenario
        SettingsWrite = 2, // the option block, then apply
        ScenWrite = 3,     // the marked scenarios, then apply
        WriteAll = 4,      // both of the above with one restart
        Firmware = 5,      // the firmware reset, sent twice
        Raw = 6,           // one request from the raw panel (or any lone request)
        Cleanup = 7,       // closing a memory area a failed write left open
        Upload = 8,        // a block write (a sound sample) past the request queue
    };
    static bool IsWriteAction(TAction action)
    {
        return action == TAction::SettingsWrite || action == TAction::ScenWrite || action == TAction::WriteAll;
    }
};

} // namespace tl

Q_DECLARE_METATYPE(tl::TReaderStates::TMode)
Q_DECLARE_METATYPE(tl::TReaderStates::TAction)
