// Vantrel/Settings/Views/AppSettingsTab.hpp
//
// The Settings tab of one app's screen: a header (the app's name and a line about the key; the tour's
// settings step points at it) over three cards. "Brand voice & translator" edits what the translator
// is told (brand voice, source locale, protected terms, glossary), each change saved at once;
// "App Store Connect API key" has one box, "Use a key of its own for this app": unticked, the app uses
// the global key; ticked, its own (Key ID, Issuer ID, vendor number, the private key pasted or picked,
// the guide); "Build & upload"
// holds the three build automation switches. A failed save shows its message where the change was
// made.
//
// What is stored is read again each time the tab is shown: the key block reads the keyring then and
// after its own writes only, never per paint.
//
// Thread-safety: GUI thread only.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <QWidget>

#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Core/Foundation/Time.hpp"
#include "Vantrel/Settings/AppKeyBlockModel.hpp"
#include "Vantrel/Settings/BrandVoiceSettings.hpp"
#include "Vantrel/Settings/BuildAutomationSettings.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantrel::app {

class AppSettings;
class ChipInput;
class DesktopServices;
class FilePicker;
class GlossaryBinding;
class GlossaryEditorModel;
class SheetNotice;
class TokenLabel;

class AppSettingsTab : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        std::string appID;
        std::shared_ptr<const Clock> clock;
        // The key block's store, keyring, clients and pool; its store is the app's too.
        AppKeyBlockModel::Services key;
        AppSettings* settings = nullptr;  // the build configurations
        MCPBuildConfigStore buildMirror = MCPBuildConfigStore();
        FilePicker* files = nullptr;         // none leaves "Pick .p8 file…" idle
        DesktopServices* desktop = nullptr;  // none leaves the guide closed
    };

    explicit AppSettingsTab(Dependencies dependencies, QWidget* parent = nullptr);
    ~AppSettingsTab() override;

    // Reads what is stored again, as coming on screen does.
    void reload();

    QWidget* header() const { return header_; }
    QPlainTextEdit* brandVoiceEditor() const { return brandVoice_; }
    QComboBox* sourceLocalePicker() const { return sourceLocale_; }
    ChipInput* protectedTerms() const { return terms_; }
    AppKeyBlockModel& keyModel() const { return *key_; }
    QCheckBox* customSwitch() const { return custom_; }
    QWidget* customForm() const { return customForm_; }
    QWidget* defaultView() const { return defaultView_; }
    QLabel* customLine() const { return customLine_; }
    SheetNotice* keyNotice() const { return keyNotice_; }
    QLineEdit* keyIDField() const { return keyID_; }
    QLineEdit* issuerIDField() const { return issuerID_; }
    QLineEdit* vendorField() const { return vendor_; }
    QPlainTextEdit* privateKeyEditor() const { return pem_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* pickButton() const { return pick_; }
    QPushButton* guideButton() const { return guide_; }
    TokenLabel* saveStatus() const { return status_; }
    TokenLabel* defaultSummary() const { return defaultSummary_; }
    TokenLabel* defaultStatus() const { return defaultStatus_; }
    QCheckBox* buildSwitch(BuildAutomationSettings::Switch which) const {
        return buildSwitches_[static_cast<std::size_t>(which)];
    }
    QWidget* buildNotice() const { return buildNotice_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeBrandVoiceBlock();
    QWidget* makeKeyBlock();
    QWidget* makeBuildBlock();
    void refreshBrandVoice();
    void refreshKey();
    void refreshBuild();

    Dependencies deps_;
    BrandVoiceSettings brandVoiceSettings_;
    BuildAutomationSettings build_;
    AppKeyBlockModel* key_;
    std::unique_ptr<GlossaryEditorModel> glossary_;
    std::unique_ptr<GlossaryBinding> glossaryBinding_;
    bool filling_ = false;

    QWidget* header_ = nullptr;
    TokenLabel* name_ = nullptr;
    QPlainTextEdit* brandVoice_ = nullptr;
    TokenLabel* brandVoiceError_ = nullptr;
    QComboBox* sourceLocale_ = nullptr;
    TokenLabel* sourceLocaleError_ = nullptr;
    ChipInput* terms_ = nullptr;
    TokenLabel* termsError_ = nullptr;
    QCheckBox* custom_ = nullptr;
    QWidget* customForm_ = nullptr;
    QWidget* defaultView_ = nullptr;
    QLabel* customLine_ = nullptr;
    SheetNotice* keyNotice_ = nullptr;
    QLineEdit* keyID_ = nullptr;
    QLineEdit* issuerID_ = nullptr;
    QLineEdit* vendor_ = nullptr;
    QPlainTextEdit* pem_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* pick_ = nullptr;
    QPushButton* guide_ = nullptr;
    TokenLabel* status_ = nullptr;
    TokenLabel* defaultSummary_ = nullptr;
    TokenLabel* defaultStatus_ = nullptr;
    std::array<QCheckBox*, 3> buildSwitches_{};
    std::array<TokenLabel*, 3> buildErrors_{};
    QWidget* buildNotice_ = nullptr;
};

}  // namespace vantrel::app
