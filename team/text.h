#pragma once

#include <QCoreApplication>

namespace rd::team {

// The translation context of the team folder's messages.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(rd::team)
};

} // namespace rd::team
