#include "Vantrel/ASO/AdvisorFailureText.hpp"

#include <string>

#include "Core/AI/ClaudeError.hpp"
#include "Core/ASO/AdvisorError.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

QString advisorFailureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const AdvisorError& advisor) {
        const std::string text = advisor.description();
        return text.empty() ? QStringLiteral("advisor failure") : QString::fromStdString(text);
    } catch (const ClaudeError& claude) {
        const std::string text = claude.description();
        return text.empty() ? QStringLiteral("Claude failure") : QString::fromStdString(text);
    } catch (...) {
        return BackgroundOperation::describe(std::current_exception());
    }
}

}  // namespace vantrel::app
