// SPDX-License-Identifier: MIT
// The points mall's help and contact pages.
//
//   QZQuestionView            (Question) four questions that open their answer,
//                             and a mail to support
//   QZAnswerView              (Answer) one question, its answer, a mail button
//   QZConfirmInformationView  (ConfirmInformation) the e-mail address a gift
//                             card or goods offer is sent to: bound as the
//                             payout account "giftcard" or "goods", then the
//                             application, then the mall's success step
//
// The help pages open whenever the points mall may (its gate); the confirm
// page asks its own key. Mails to support are limited to kMailsPerDay per
// device calendar day (the counter and the day in the preferences store), and
// a second tap within kMailPauseSeconds of a mail does nothing. The support
// mailboxes are settings of the campaign pages' asset (SDKExtendsResConfig).
//
// The address typed on the confirm page is checked against the e-mail
// pattern, never written to the log, and kept under "qz_user_email" only
// after the bind succeeded. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"
#include "reward/withdraw/withdraw_records.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/frame/zoziv_extends.h"
#include "reward_ext/points_mall/points_mall.h"

namespace engine::ugui {
class Button;
class InputField;
class Text;
}  // namespace engine::ugui

namespace catmerge {

class QZQuestionViewModel : public ZOZIVExtends::ViewModel<QZQuestionViewModel> {
public:
    static constexpr const char* kModelName = "QZQuestionViewModel";
    static constexpr int kMailsPerDay = 5;
    static constexpr const char* kCountKey = "QuestionCount";
    static constexpr const char* kYearKey = "QuestionYear";
    static constexpr const char* kMonthKey = "QuestionMonth";
    static constexpr const char* kDayKey = "QuestionDay";

    static int QuestionCount();
    static void SetQuestionCount(int count);
    static int QuestionYear();
    static int QuestionMonth();
    static int QuestionDay();

    // Whether another mail may go today; a new day starts the count at 0.
    static bool CanSendMall();

    void Show(ViewListener listener) override;
    void ReqStar(Action, Action) override {}
};

class QZAnswerViewModel : public ZOZIVExtends::ViewModel<QZAnswerViewModel> {
public:
    static constexpr const char* kModelName = "QZAnswerViewModel";

    void Show(ViewListener listener) override;
    void ReqStar(Action, Action) override {}
};

class QZConfirmInformationModel : public ZOZIVExtends::ViewModel<QZConfirmInformationModel> {
public:
    static constexpr const char* kModelName = "QZConfirmInformationModel";

    PointsMallEnum pointsMallEnum = PointsMallEnum::None;
    WithdrawRequest withdrawInfo;
    std::function<void()> withdrawSuccess;

    void SetShowType(PointsMallEnum tab, WithdrawRequest info, std::function<void()> success);
    void Show(ViewListener listener) override;
    void ReqStar(Action, Action) override {}
};

// The mail button of the two help pages: the daily limit, the pause, the mail.
class SupportMail {
public:
    static constexpr double kMailPauseSeconds = 3;

    // True when a mail was opened.
    bool Send(engine::Component& owner, const std::string& address);
    bool showingEmail = false;

private:
    engine::Routine clearLater();
};

class QZQuestionView : public QZExtendsView {
public:
    engine::Ref<engine::ugui::Button> close;
    engine::Ref<engine::ugui::Button> Q0;
    engine::Ref<engine::ugui::Button> Q1;
    engine::Ref<engine::ugui::Button> Q2;
    engine::Ref<engine::ugui::Button> Q3;
    engine::Ref<engine::ugui::Button> Q4;
    SupportMail mail;

    // 0 to 3 open the answer; 4 the mail to support.
    void OpenAnswer(int i);

    void Start() override;
};

class QZAnswerView : public QZExtendsView {
public:
    engine::Ref<engine::ugui::Button> close;
    engine::Ref<engine::ugui::Button> sendMall;
    engine::Ref<engine::ugui::Text> desText;
    engine::Ref<engine::ugui::Text> questionText;
    SupportMail mail;

    // The answer page that woke last; null once it is gone.
    static QZAnswerView* Instance();

    void Init(int questionIndex);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

class QZConfirmInformationView : public QZExtendsView {
public:
    static constexpr const char* kEmailKey = "qz_user_email";

    engine::Ref<engine::ugui::InputField> name;
    engine::Ref<engine::ugui::InputField> phone;
    engine::Ref<engine::ugui::InputField> address;
    engine::Ref<engine::ugui::InputField> code;
    engine::Ref<engine::ugui::InputField> mail;
    engine::Ref<engine::ugui::Button> ok;
    engine::Ref<engine::ugui::Button> close;
    engine::Ref<engine::GameObject> bg;

    PointsMallEnum pointsMallEnum = PointsMallEnum::None;
    WithdrawRequest _withdrawInfo;
    std::function<void()> _withdrawSuccess;
    // A bind or an application runs: ok does nothing.
    bool busy = false;

    void OnOk();
    void CloseView();

    void Start() override;
};

}  // namespace catmerge
