/*
 * Runs one sign-in attempt from the typed name and password to the stored login. Run keeps a
 * second attempt out, turns empty boxes away and puts the waiting state around Ask, which
 * questions QXWeb and acts on its answer. The new credentials go into QXData->currentSettings only
 * after both the sign-in and the check for results entry access have passed.
 */
#include "login/SignInSteps.h"

#include "model/DataForm.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "service/WebForm.h"
#include "storage/SaveReport.h"
#include "storage/StatisticsForm.h"

SignInSteps::Outcome SignInSteps::Run(const QString& userName, const QString& password, Screen& screen)
{
    if (running)
        return Outcome::Ignored;
    // Held through the messages too, whose dialogs also let presses through.
    running = true;
    // Clears the flag on every way out of Run, early returns included; without that, later presses
    // would all be ignored.
    const struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release { running };
    if (userName.isEmpty()) {
        Prompts::ShowMessage(QStringLiteral("Enter username"));
        return Outcome::MissingUser;
    }
    if (password.isEmpty()) {
        Prompts::ShowMessage(QStringLiteral("Enter password"));
        return Outcome::MissingPassword;
    }
    Statistics->Log(QStringLiteral("Signed in as ") + userName);
    screen.BeginWaiting();
    const Outcome outcome = Ask(userName, password, screen);
    screen.EndWaiting();
    return outcome;
}

SignInSteps::Outcome SignInSteps::Ask(const QString& userName, const QString& password, Screen& screen)
{
    // A reference, not a copy: ClearLoginState and the assignments below act on the same shared
    // settings.
    s_settings& settings = QXData->currentSettings;
    // Letter case counts: "Official" after "official" is another user's folder and state.
    if (settings.current_user != userName)
        QXData->currentSettings.ClearLoginState();

    switch (QXWeb->SignIn(userName, password)) {
    case srRejected:
        Prompts::ShowMessage(QStringLiteral("Invalid username or password"));
        Statistics->Log(QStringLiteral("Signed in failed: wrong password"));
        return Outcome::Rejected;
    // Unlike a rejection, a failed connection shows no message from here and just leaves a log
    // entry.
    case srFailed:
        Statistics->Log(QStringLiteral("Signed in failed: could not connect"));
        return Outcome::Failed;
    case srSignedIn:
        break;
    }
    if (!QXWeb->HasResultsEntryAccess()) {
        // In memory only: the file keeps what the reply saved until the settings are next saved.
        QXData->currentSettings.ClearLoginState();
        Prompts::ShowMessage(QStringLiteral("User ") + userName
            + QStringLiteral(" does not have access to Kelvaro results entry."));
        Statistics->Log(QStringLiteral("Signed in failed: wrong privileges"));
        return Outcome::NoAccess;
    }
    settings.current_user = userName;
    settings.current_password = password;
    settings.current_date = Clock::Now();
    // Screen::SignedIn() counts on the credentials being stored, so the save comes first.
    SaveReport::SaveSettings();
    screen.SignedIn();
    return Outcome::SignedIn;
}
