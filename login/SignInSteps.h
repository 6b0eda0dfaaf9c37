#pragma once
#include <QString>

// The login screen's sign-in: checks the boxes, logs the attempt, clears the stored login state when
// another user signs in, asks the service and acts on its answer. A press that arrives while a sign-in
// waits for the service (the return key reaches the handler though the button is disabled) is ignored.
class SignInSteps {
public:
    enum class Outcome { Ignored, MissingUser, MissingPassword, Rejected, Failed, NoAccess, SignedIn };

    // What the screen shows around the request.
    class Screen {
    public:
        virtual ~Screen() = default;
        // Focus off the boxes, button disabled, busy overlay shown.
        virtual void BeginWaiting() = 0;
        // Busy overlay going, button enabled again.
        virtual void EndWaiting() = 0;
        // The credentials are stored: empty the boxes and hand over to the events screen.
        virtual void SignedIn() = 0;
    };

    Outcome Run(const QString& userName, const QString& password, Screen& screen);
    bool IsRunning() const { return running; }

private:
    Outcome Ask(const QString& userName, const QString& password, Screen& screen);

    bool running = false;
};
