/*
 * Builds the sign-in screen as a placeholder and applies the label theme last, once its labels
 * exist.
 */
#include "app/MainForm.h"

#include "app/ScreenFrame.h"
#include "model/ui/UtilitiesUi.h"

TMain* Main = nullptr;

TMain::TMain(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Main"));
    BuildPlaceholderScreen(this, QStringLiteral("Sign In"), QStringLiteral("Signing in is not available in this build yet."));
    UtilitiesUi::ApplyLabelTheme(this);
}
