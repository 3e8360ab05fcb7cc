// The home screen's connecting indicator: when a telemetry server is set, the first home screen of
// a run shows it and asks the server's configuration endpoint whether the client may go on (the
// version check); the answer hides it and enters the game once more. Without a telemetry server
// there is nobody to ask, and the indicator stays hidden.
//
// A check that fails (no network, a refusing or broken server) is logged by the telemetry client;
// the game has already started without the check, so the indicator then steps aside instead of
// keeping the player in front of it for good.
#pragma once

#include "platform/core/Component.h"

namespace cb {

class Home_Connecting : public Component {
public:
    // Sends the version check and shows the indicator while it is out.
    void Init();

    // Whether a check of this indicator is waiting for its answer.
    bool waiting() const { return _waiting; }

    void Start() override;
    void Update() override;

    static void Register();

private:
    bool _waiting = false;
};

}  // namespace cb
