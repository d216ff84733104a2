#include "Vantrel/ASO/AdvisorFailureText.hpp"

#include "Core/AI/ClaudeError.hpp"
#include "Core/ASO/AdvisorError.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

QString advisorFailureText(std::exception_ptr error) {
    // Each kind of failure has its own word for an error that gives no description.
    QString fallback = QStringLiteral("Unknown error");
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AdvisorError&) {
        fallback = QStringLiteral("advisor failure");
    } catch (const ClaudeError&) {
        fallback = QStringLiteral("Claude failure");
    } catch (...) {
    }
    return BackgroundOperation::describe(error, fallback);
}

}  // namespace vantrel::app
