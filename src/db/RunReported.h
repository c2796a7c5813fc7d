#pragma once

#include "DBTypes.h"
#include "support/CommandResult.h"

#include <functional>

// Runs the work of a command that reports its result (support/CommandResult.h). A statement that fails where the work
// names no failure of its own fails the result with the database's message as the error's text: what the windows
// show for an error that they do not name, and what the command line prints for it.
inline void RunReported(TCommandResult& result, const std::function<void()>& work) {
    try {
        work();
    } catch (const EDatabaseError& e) {
        result.fail(e.message());
    }
}
