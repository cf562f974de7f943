#pragma once

#include <stdexcept>
#include <string>

namespace rastrel::traincascade {

// A fault the user can act on; its text is printed as it stands and the trainer exits non-zero.
class TrainingError : public std::runtime_error {
public:
    explicit TrainingError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace rastrel::traincascade
