#pragma once
// The root of everything that raises events, and the shapes of the event handlers.
#include <functional>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject& sender)>;
using TKeyPressEvent = std::function<void(TObject& sender, char& key)>;

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
