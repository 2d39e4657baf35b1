#pragma once

#include <string>
#include <utility>

namespace tvl {

// What lets the window a trigger opens take the focus: the desktop's startup
// id or activation token, handed over with the trigger that carried it and
// passed on with the folder it opens. Empty: the trigger carried none. Each
// trigger's own: a dropped trigger's token is dropped with it.
class ActivationToken {
public:
    ActivationToken() = default;
    explicit ActivationToken(std::string text) : text_{std::move(text)} {}

    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }

    friend bool operator==(const ActivationToken&, const ActivationToken&) = default;

private:
    std::string text_;
};

}  // namespace tvl
