#pragma once
#include <QString>

// One member's saved nomination; its list key is the member's GUID.
class t_nomination {
public:
    virtual ~t_nomination() = default;
    virtual QString ToString() const { return memberGuid; }

    QString memberGuid;
    bool nominated = false;
};
