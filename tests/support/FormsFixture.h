#pragma once
#include "app/Forms.h"
#include "platform/Prompts.h"

#include <QDateTime>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>

// Builds the program's forms in start-up order on a temporary documents root, with scripted prompts and
// a fixed clock, and tears them down again. Create one per test case.
class FormsFixture {
public:
    // With `createForms` false the test builds the forms itself; they are torn down all the same.
    explicit FormsFixture(const QDateTime& now = DefaultNow(), bool createForms = true);
    ~FormsFixture();
    FormsFixture(const FormsFixture&) = delete;
    FormsFixture& operator=(const FormsFixture&) = delete;

    static QDateTime DefaultNow() { return QDateTime(QDate(2026, 12, 16), QTime(10, 30, 0)); }
    QString Root() const { return documents.path(); }

    QTemporaryDir documents;
    ScriptedPrompts prompts;

private:
    QSet<QWidget*> windowsBefore;
};
