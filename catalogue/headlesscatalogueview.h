#pragma once

#include "base/messages.h"
#include "catalogue/catalogueview.h"

#include <functional>
#include <utility>

namespace rastrel {

// The catalogue without a window (command line, tests, benchmarks): nothing to show and no
// marker to size; a message goes to the given sink, and a question is passed on and declined.
class HeadlessCatalogueView : public CatalogueView, public Messages
{
public:
    explicit HeadlessCatalogueView(std::function<void(const QString &)> messageSink = {})
        : m_messageSink(std::move(messageSink))
    {
    }

    void setStatus(const QString &) override {}
    void setMarkerSize(int, int) override {}
    void showCascadeLabel(const QString &) override {}
    // Without a window no images are listed, so there is no label file to rewrite.
    void renameLabelInImageFiles(const QString &, const QString &, const std::function<void(int)> &done) override
    {
        done(0);
    }
    Messages &messages() override { return *this; }

    void showMessage(const QString &text) override
    {
        if (m_messageSink)
            m_messageSink(text);
    }
    void ask(const QString &text, const QList<MessageButton> &, Answered answered) override
    {
        showMessage(text);
        guarded(*this, [&] { answered(MessageButton::Cancel); });
    }

private:
    std::function<void(const QString &)> m_messageSink;
};

} // namespace rastrel
