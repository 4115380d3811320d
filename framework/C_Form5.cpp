/*
 * Builds the common frame of the forms, a tool bar strip above a client area, and gives plain
 * screens their exit button and keyboard handling. TF_Global_Form5 lets TToolBarFrame::build
 * create the widgets and keeps the pointers it returns; TF_Single_Form5 then adds B_Sair and its
 * shortcut. Esc goes through Sair1Click to a click of B_Sair, so both ways out end in B_SairClick.
 * Enter goes from FormKeyPress to EnterMovesOn, which chooses between moving in a grid, leaving
 * the key to a text and moving to the next control.
 */
#include "C_Form5.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The tool bar gets what the two strips leave of this height: 37 - 5 - 2 = 30 pixels, enough for
// the 26-pixel buttons of TF_Global_Form5. A change to one of these values has to keep that room.
constexpr int kToolBarPanelHeight = 37;
constexpr int kTopStripHeight = 5;
constexpr int kBevelHeight = 2;

} // namespace

TToolButton::TToolButton(const QString &name, const QString &caption, const QString &hint, QSize size,
                         QWidget *parent)
    : QToolButton(parent)
    , m_size(size)
{
    setObjectName(name);
    setText(caption);
    setToolTip(hint);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(true);
    setFixedHeight(size.height());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

QSize TToolButton::sizeHint() const
{
    // The tool bar's width, or wider when the caption needs it: a caption is never cut.
    return QSize(std::max(m_size.width(), QToolButton::sizeHint().width()), m_size.height());
}

TToolBar::TToolBar(QSize buttonSize, QWidget *parent)
    : QFrame(parent)
    , m_buttonSize(buttonSize)
{
    setObjectName(QStringLiteral("ToolBar1"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("Panel_Separator_1"));
    separator->setFixedWidth(1);
    layout->addWidget(separator);
    // This stretch must stay the last item of the row: it takes the free width, which packs the
    // buttons to the left, and addButton inserts relative to it.
    layout->addStretch(1);
}

// The buttons stand in the order of the calls: with only the separator and the stretch the count
// is 2, so the first button goes in at index 1, and the second at index 2.
TToolButton *TToolBar::addButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new TToolButton(name, caption, hint, m_buttonSize, this);
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->insertWidget(row->count() - 1, button);  // before the closing stretch
    return button;
}

// Installs the layout of `form`, so the form must not have one yet. The widgets belong to the form
// through their Qt parents; the returned struct only carries pointers to them and may be
// discarded.
TToolBarFrame TToolBarFrame::build(QWidget *form, QSize buttonSize)
{
    TToolBarFrame f;
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);

    f.Panel_ToolBar = new QFrame(form);
    f.Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    f.Panel_ToolBar->setFixedHeight(kToolBarPanelHeight);
    // Without this the strip would not paint the white Window colour set in its palette below.
    f.Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = f.Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    f.Panel_ToolBar->setPalette(white);
    auto *panelLayout = new QVBoxLayout(f.Panel_ToolBar);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    f.Panel_TopToolBar = new QFrame(f.Panel_ToolBar);
    f.Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    f.Panel_TopToolBar->setFixedHeight(kTopStripHeight);
    panelLayout->addWidget(f.Panel_TopToolBar);

    f.ToolBar1 = new TToolBar(buttonSize, f.Panel_ToolBar);
    panelLayout->addWidget(f.ToolBar1, 1);

    f.Bevel_Panel = new QFrame(f.Panel_ToolBar);
    f.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    f.Bevel_Panel->setFrameShape(QFrame::HLine);
    f.Bevel_Panel->setFrameShadow(QFrame::Sunken);
    f.Bevel_Panel->setFixedHeight(kBevelHeight);
    panelLayout->addWidget(f.Bevel_Panel);

    formLayout->addWidget(f.Panel_ToolBar);
    f.client = new QWidget(form);
    f.client->setObjectName(QStringLiteral("ClientArea"));
    formLayout->addWidget(f.client, 1);
    return f;
}

// A cell editor is a descendant of its view, so climbing the parents finds the grid from either
// one. The climb stops at the first window, so that focus in a dialog is not taken for focus in a
// grid of the form that owns it. A null `focused` gives nullptr.
QAbstractItemView *dataGridOf(QWidget *focused)
{
    for (QWidget *w = focused; w && !w->isWindow(); w = w->parentWidget())
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            return view;
    return nullptr;
}

// The row never changes. With columns 0 to 3 and column 2 hidden, the current column goes from 1
// to 3, and from 3 back to 0. The search after the wrap ends at the current column at the latest,
// so a grid with a single visible column stays where it is.
void advanceGridColumn(QAbstractItemView *grid)
{
    QAbstractItemModel *model = grid->model();
    const QModelIndex current = grid->currentIndex();
    if (!model || !current.isValid())
        return;
    const int columns = model->columnCount(current.parent());
    auto *table = qobject_cast<QTableView *>(grid);
    // Only a QTableView is asked about hidden columns; in another kind of view each column counts
    // as visible.
    auto visible = [table](int column) { return !table || !table->isColumnHidden(column); };
    int next = current.column() + 1;
    while (next < columns && !visible(next))
        ++next;
    if (next >= columns) {
        next = 0;
        while (next < current.column() && !visible(next))
            ++next;
    }
    grid->setCurrentIndex(model->index(current.row(), next, current.parent()));
}

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    const TToolBarFrame frame = TToolBarFrame::build(this, QSize(70, 26));
    Panel_ToolBar = frame.Panel_ToolBar;
    Panel_TopToolBar = frame.Panel_TopToolBar;
    ToolBar1 = frame.ToolBar1;
    Bevel_Panel = frame.Bevel_Panel;
    m_client = frame.client;
    // The qualified name shows that only this class's texts are set here: the widgets of a
    // descendant do not exist yet, so its constructor makes its own call once they do.
    TF_Global_Form5::retranslate();
}

void TF_Global_Form5::retranslate()
{
    setWindowTitle(tr("<Inserir um Título>"));
}

TToolButton *TF_Global_Form5::addToolButton(const QString &name, const QString &caption, const QString &hint)
{
    return ToolBar1->addButton(name, caption, hint);
}

TF_Single_Form5::TF_Single_Form5(QWidget *parent)
    : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    KeyPreview = true;

    B_Sair = addToolButton(QStringLiteral("B_Sair"), QString());
    ui::on(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = addShortcut(QStringLiteral("Sair1"), QKeySequence(Qt::Key_Escape), [this] { Sair1Click(); });
    PopupMenu3->addAction(Sair1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu3->popup(mapToGlobal(pos)); });

    // Has to follow the creation of B_Sair and Sair1, which are made without their final texts and
    // are dereferenced by it.
    TF_Single_Form5::retranslate();
    // A virtual call made while this constructor runs reaches this class's FormCreate, not a
    // descendant's override.
    ui::guard(this, [this] { FormCreate(); });
}

void TF_Single_Form5::retranslate()
{
    TF_Global_Form5::retranslate();
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a tela"));
    Sair1->setText(tr("&Sair"));
}

TF_Single_Form5::~TF_Single_Form5()
{
    ui::guard(this, [this] { FormDestroy(); });
}

void TF_Single_Form5::B_SairClick()
{
    Close();
}

// Clicking the button, rather than calling Close, makes Esc obey the button's state: while B_Sair
// is disabled the click does nothing.
void TF_Single_Form5::Sair1Click()
{
    B_Sair->click();
}

void TF_Single_Form5::FormCreate()
{
    ui::TApplication::instance().ProcessMessages();
}

void TF_Single_Form5::FormShow()
{
}

void TF_Single_Form5::FormDestroy()
{
}

void TF_Single_Form5::FormKeyPress(QChar &key)
{
    EnterMovesOn(*this, key);
}

// The grid is tested before the multi-line texts, so Enter in a multi-line editor opened inside a
// cell moves the column instead of breaking the line. Only the last branch clears `key`, since
// there Enter has already been used to move on. With no focused widget both tests fail and
// SelectNext is called.
void EnterMovesOn(ui::Form &form, QChar &key)
{
    if (key != u'\r')
        return;
    QWidget *focused = QApplication::focusWidget();
    if (QAbstractItemView *grid = dataGridOf(focused)) {
        advanceGridColumn(grid);  // the grid still gets the key
        return;
    }
    if (qobject_cast<QPlainTextEdit *>(focused) || qobject_cast<QTextEdit *>(focused))
        return;  // a new line
    key = QChar();
    form.SelectNext();
}
