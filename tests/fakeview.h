/*
 * FakeView implements MainWindowView by keeping each control's state in public fields and maps
 * that tests set up and read directly. Every setter writes into its field or map, and every getter
 * reads from one, so what the control wrote is exactly what the test sees. Modal boxes are never
 * shown. Each box is recorded in its own list (questions, informations, errors) and also in boxes,
 * which keeps the order of all of them. askOkCancel takes its answers from the front of a queue
 * the test fills beforehand.
 */
#pragma once

#include "mainwindowview.h"

#include <QStringList>

#include <deque>
#include <map>
#include <string>
#include <vector>

// A stand-in for the main window: it holds the state of every control the
// behaviour uses, starting as the window is created, and answers the question
// box from a queue of canned answers.
class FakeView : public MainWindowView
{
public:
    // All three panels start visible, the state the behaviour finds before it hides any of them.
    std::map<Panel, bool> panels{
        {Panel::GNeuGroup, true}, {Panel::GAuswGroup, true}, {Panel::GMonitor, true}};
    std::map<Button, bool> buttons{{Button::BNeuOK, true},   {Button::BChRun, true},
                                   {Button::BChange, false}, {Button::BValues, false},
                                   {Button::BWeiter, true},  {Button::BDelete, false}};
    std::string neuGroupCaption = " neu ";
    std::map<Label, std::string> labels{{Label::LPName, "Projektname"}, {Label::bisher, "000"},
                                        {Label::Takte, "000"},          {Label::LSumRund, "000"},
                                        {Label::ActTime, "00:00"},      {Label::SumTime, "00:00"},
                                        {Label::Uhrzeit, "00:00"}};
    // editText reads with at(), so reading an edit that is neither listed here nor set first
    // throws std::out_of_range.
    std::map<Edit, std::string> edits{{Edit::EditPName, " hier eintragen"},
                                      {Edit::EditTaktRund, "5"},
                                      {Edit::EditSumRund, "10"},
                                      {Edit::EditBegMin, "1"}};
    bool hasFocus = false;
    Edit focus = Edit::EditPName;
    std::vector<std::string> list;
    int selected = -1;
    // isChecked also reads with at(), so only these seven items, and items set later, can be asked
    // for without a throw.
    std::map<MenuItem, bool> checks{{MenuItem::MenuStart, false},   {MenuItem::Mauswerten, false},
                                    {MenuItem::Mneu, false},        {MenuItem::Maendern, false},
                                    {MenuItem::Mdelete, false},     {MenuItem::StayonTop, true},
                                    {MenuItem::MAbwesenheit, false}};
    // These maps start empty and hold only the items the control has set, so a test can tell
    // "never set" from "set to false".
    std::map<MenuItem, std::string> toolTips;
    std::map<MenuItem, bool> enabledItems;
    std::map<MenuItem, bool> visibleItems;
    bool timerOn = true;
    int top = 218;
    int left = 505;
    bool stayOnTop = true;
    // clockText returns this text whatever time it is given, so tests see a fixed clock face.
    std::string clock = "09:05:12";
    int closeRequests = 0;

    struct Question {
        std::string caption;
        std::string text;
        DefaultAnswer byDefault = DefaultAnswer::Ok; // questions only
        // pathText takes the substring at offset and length, so an offset past the end of text
        // throws std::out_of_range.
        PathSpan path = {};                          // information boxes only
        // The path part of the text: its bytes as the file system holds them.
        std::string pathText() const { return text.substr(path.offset, path.length); }
    };
    std::vector<Question> questions;
    std::deque<bool> answers;           // answers to come; an empty queue answers Cancel
    std::vector<std::string> errors;    // messages of reportError, in order
    std::vector<PathSpan> errorPaths;   // the path part of each of them
    std::vector<Question> informations; // showInformation boxes, in order
    // Every modal box, in the order shown: "question", "information", "error".
    std::vector<std::string> boxes;

    // The question on return: whether it is open, and every text it showed.
    bool absenceQuestionOpen = false;
    std::vector<std::string> absenceQuestions;

    // Every call that changes a panel, in order: "+GMonitor", "-GAuswGroup", ...
    std::vector<std::string> panelLog;

    void setPanelVisible(Panel panel, bool visible) override
    {
        // The array is indexed by the enum's value, so its order must match Panel's enumerators
        // starting at 0.
        static const char *names[] = {"GNeuGroup", "GAuswGroup", "GMonitor"};
        panelLog.push_back(std::string(visible ? "+" : "-") + names[static_cast<int>(panel)]);
        panels[panel] = visible;
    }
    void setButtonVisible(Button button, bool visible) override { buttons[button] = visible; }
    void setNeuGroupCaption(const std::string &caption) override { neuGroupCaption = caption; }
    void setLabelText(Label label, const std::string &text) override { labels[label] = text; }
    void setEditText(Edit edit, const std::string &text) override { edits[edit] = text; }
    std::string editText(Edit edit) const override { return edits.at(edit); }
    void focusEdit(Edit edit) override
    {
        hasFocus = true;
        focus = edit;
    }
    void fillList(std::vector<std::string> items) override
    {
        list = std::move(items);
        // A new list drops the selection, as the text of the old index no longer applies.
        selected = -1;
    }
    int listCount() const override { return static_cast<int>(list.size()); }
    int listSelectedIndex() const override { return selected; }
    void setListSelectedIndex(int index) override
    {
        // Any index outside the list becomes -1 (nothing selected). For example, with 3 items,
        // index 3 gives -1 and index 2 is kept.
        selected = index >= 0 && index < static_cast<int>(list.size()) ? index : -1;
    }
    void setChecked(MenuItem item, bool checked) override { checks[item] = checked; }
    bool isChecked(MenuItem item) const override { return checks.at(item); }
    void setToolTip(MenuItem item, const std::string &text) override { toolTips[item] = text; }
    void setEnabled(MenuItem item, bool enabled) override { enabledItems[item] = enabled; }
    void setMenuItemVisible(MenuItem item, bool visible) override { visibleItems[item] = visible; }
    void setTimerEnabled(bool enabled) override { timerOn = enabled; }
    int windowTop() const override { return top; }
    int windowLeft() const override { return left; }
    void setWindowTop(int value) override { top = value; }
    void setWindowLeft(int value) override { left = value; }
    void setStayOnTop(bool onTop) override { stayOnTop = onTop; }
    bool askOkCancel(const std::string &caption, const std::string &text,
                     DefaultAnswer byDefault = DefaultAnswer::Ok) override
    {
        // The question is recorded before the queue is looked at, so a box answered by an empty
        // queue still counts as shown.
        questions.push_back({caption, text, byDefault});
        boxes.push_back("question");
        // An empty queue answers Cancel.
        if (answers.empty())
            return false;
        const bool ok = answers.front();
        answers.pop_front();
        return ok;
    }
    void reportError(const std::string &message, PathSpan path = {}) override
    {
        errors.push_back(message);
        errorPaths.push_back(path);
        boxes.push_back("error");
    }
    void showInformation(const std::string &caption, const std::string &text,
                         PathSpan path = {}) override
    {
        // Information boxes carry no default answer, so Ok only fills the field.
        informations.push_back({caption, text, DefaultAnswer::Ok, path});
        boxes.push_back("information");
    }
    void showAbsenceQuestion(const std::string &text) override
    {
        // Showing the question again while it is open only adds its text. One close ends it,
        // however many times it was shown.
        absenceQuestionOpen = true;
        absenceQuestions.push_back(text);
    }
    void closeAbsenceQuestion() override { absenceQuestionOpen = false; }
    std::string clockText(std::int64_t) const override { return clock; }
    // The request is only counted. Nothing is closed, and the fake stays usable.
    void closeWindow() override { ++closeRequests; }
};

// The names the fake list shows, for comparing with a QStringList.
inline QStringList listNames(const FakeView &view)
{
    // Each item is converted with fromStdString, which reads the bytes as UTF-8.
    QStringList names;
    for (const auto &item : view.list)
        names << QString::fromStdString(item);
    return names;
}
