#pragma once
// The whole add-on started in the benchmark process as the host starts it, on a settings
// folder of its own, in place of the resource-only module the benchmark runner holds.
#include <string>

namespace Bench {

class AddOnSession {
public:
    explicit AddOnSession(std::string* error);
    ~AddOnSession();
    AddOnSession(const AddOnSession&) = delete;
    AddOnSession& operator=(const AddOnSession&) = delete;

    const std::string folder;
    bool ok = false;
};

}  // namespace Bench
