#pragma once

namespace tl {

// The states and flow kinds the window, tlctl and the controller's parts share.
struct TReaderStates
{
    // Status modes of the window.
    enum TMode { ModeDisconnected = 0, ModeConnected = 1, ModeExchange = 2, ModeIdle = 3 };
    // What a flow of requests was started for. Each flow is a job of its own from its
    // first queued frame to its outcome, so a report about one never touches another.
    enum TAction {
        ActConnect = 0,       // the identity request after the port opened
        ActRead = 1,          // options and every scenario
        ActSettingsWrite = 2, // the option block, then apply
        ActScenWrite = 3,     // the marked scenarios, then apply
        ActWriteAll = 4,      // both of the above with one restart
        ActFirmware = 5,      // the firmware reset, sent twice
        ActRaw = 6,           // one request from the raw panel (or any lone request)
        ActCleanup = 7,       // closing a memory area a failed write left open
        ActUpload = 8,        // a block write (a sound sample) past the request queue
    };
    static bool IsWriteAction(int action)
    {
        return action == ActSettingsWrite || action == ActScenWrite || action == ActWriteAll;
    }
};

} // namespace tl
