/*
 * Gathers log records and shows them in one message through the current Prompter. DoLogRecord
 * stores each text and the worst level so far; Flush joins the texts, picks the message kind and
 * empties the store.
 */
#include "platform/wx/prompter_log.h"

#include "platform/listed_items.h"
#include "platform/prompter.h"

#include <utility>

namespace tavelon::platform {

PrompterLog::PrompterLog(std::string caption)
    : caption_(std::move(caption)) {}

void PrompterLog::Flush() {
    // The base class may first log a pending "repeated" record, which must be in messages_ before
    // the emptiness check.
    wxLog::Flush();
    if (messages_.empty())
        return;
    wxString text;
    const std::size_t listed = listedItems(messages_.size());
    for (std::size_t i = 0; i < listed; ++i)
        text += (text.empty() ? "" : "\n") + messages_[i];
    if (listed < messages_.size())
        text += "\n" + wxString::Format(wxString::FromUTF8("… i %zu dalszych komunikatów."),
                                        messages_.size() - listed);
    const MessageKind kind = worst_ <= wxLOG_Error     ? MessageKind::Error
                             : worst_ == wxLOG_Warning ? MessageKind::Warning
                                                       : MessageKind::Information;
    // Cleared first: the box's own loop flushes the log again.
    messages_.clear();
    worst_ = wxLOG_Message;
    Prompter::current().message(kind, caption_, text.utf8_string());
}

void PrompterLog::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) {
    // Smaller levels are more severe, so this also drops status and verbose records.
    if (level > wxLOG_Message)
        return;
    messages_.push_back(message);
    if (level < worst_)
        worst_ = level;
}

} // namespace tavelon::platform
