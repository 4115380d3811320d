#include "C_PesquisaGlobal5.h"

#include "MarcadoresSQL.h"
#include "platform/core/ScopeGuards.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <algorithm>

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

namespace {

// These are the operators that Predicado turns into LIKE; the two lists must stay in step, or a
// number or date column would reach LIKE without TO_CHAR.
bool operadorLike(const QString &operador)
{
    return operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado")
           || operador == QLatin1String("Finalizado");
}

} // namespace

// Qt keeps override cursors on a stack, so each construction needs exactly one destruction; that
// is why copying is barred.
TF_PesquisaPalavra::CursorEspera::CursorEspera()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TF_PesquisaPalavra::CursorEspera::~CursorEspera()
{
    QApplication::restoreOverrideCursor();
}

// The query is a member of the descendant and is not constructed yet while this constructor runs.
// Binding the reference is allowed, but nothing here may call the query.
TF_PesquisaPalavra::TF_PesquisaPalavra(db::Query &query, QWidget *parent)
    : ui::Form(parent)
    , m_query(query)
{
    // FormKeyPress depends on this: the form has to see Enter and Esc ahead of the focused
    // control.
    KeyPreview = true;
    resize(640, 420);
    const TToolBarFrame frame = TToolBarFrame::build(this, QSize(70, 26));
    Panel_ToolBar = frame.Panel_ToolBar;
    ToolBar2 = frame.ToolBar1;
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    B_OK = ToolBar2->addButton(QStringLiteral("B_OK"), QString());
    B_Cancela = ToolBar2->addButton(QStringLiteral("B_Cancela"), QString());
    B_Localiza = ToolBar2->addButton(QStringLiteral("B_Localiza"), QString());
    // Matches the empty word box; Word_SearchChange enables the button once there is text.
    B_Localiza->setEnabled(false);

    Panel1 = new QWidget(frame.client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *painel = new QHBoxLayout(Panel1);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The order is part of the interface, since callers pass an operator as a position: 3 gives
    // index 2, "Contendo". The texts stay untranslated because Predicado compares the words and
    // copies the signs straight into the statement.
    ComboBox2->addItems({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    RadioMaiuscula = new QRadioButton(Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    painel->addWidget(Word_Search, 2);
    painel->addWidget(ComboBox1, 1);
    painel->addWidget(ComboBox2);
    painel->addWidget(RadioMaiuscula);
    painel->addWidget(RadioMinuscula);
    painel->addWidget(RadioIdentico);
    auto *cliente = new QVBoxLayout(frame.client);
    cliente->setContentsMargins(0, 0, 0, 0);
    cliente->addWidget(Panel1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = addShortcut(QStringLiteral("Pesquisar1"), QKeySequence(Qt::Key_F3), [this] { Pesquisar1Click(); });
    PopupMenu1->addAction(Pesquisar1);
    PopupMenu1->addSeparator();
    // Enter and Esc reach the form's key preview, which knows the focused control; the menu shows them.
    OK1 = PopupMenu1->addAction(QString());
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    ui::on(OK1, &QAction::triggered, this, [this](bool) { OK1Click(); });
    Cancela1 = PopupMenu1->addAction(QString());
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    ui::on(Cancela1, &QAction::triggered, this, [this](bool) { Cancela1Click(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QString());
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    ui::on(Localizar1, &QAction::triggered, this, [this](bool) { Localizar1Click(); });
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(Word_Search->mapToGlobal(pos)); });

    ui::on(B_OK, &QToolButton::clicked, this, [this](bool) { B_OKClick(); });
    ui::on(B_Cancela, &QToolButton::clicked, this, [this](bool) { B_CancelaClick(); });
    ui::on(B_Localiza, &QToolButton::clicked, this, [this](bool) { B_LocalizaClick(); });
    ui::on(Word_Search, &QLineEdit::textChanged, this, [this](const QString &) { Word_SearchChange(); });
    // The qualified name limits the call to the texts of this class. A descendant's widgets do not
    // exist yet, so each descendant sets its own texts at the end of its constructor.
    TF_PesquisaPalavra::retranslate();
}

void TF_PesquisaPalavra::retranslate()
{
    setWindowTitle(tr("Pesquisa "));
    RadioMaiuscula->setText(tr("&Maiúsculas"));
    RadioMinuscula->setText(tr("Mi&núsculas"));
    RadioIdentico->setText(tr("&Idêntico"));
    B_OK->setText(tr("&OK"));
    B_Cancela->setText(tr("&Cancela"));
    B_Localiza->setText(tr("&Localizar"));
    B_Localiza->setToolTip(tr("Localiza um registro"));
    Pesquisar1->setText(tr("&Localizar"));
    OK1->setText(tr("OK"));
    Cancela1->setText(tr("Cancela"));
    Localizar1->setText(tr("Localizar"));
}

// The cast relies on the vertical layout that the constructor gave to the panel's parent. The
// stretch of 1 hands the grid the height that the panel leaves over.
void TF_PesquisaPalavra::colocaGrade(QWidget *grade)
{
    m_grade = grade;
    static_cast<QVBoxLayout *>(Panel1->parentWidget()->layout())->addWidget(grade, 1);
}

// For "Contendo" and " ana " the text is "LIKE :PALAVRA_PESQUISA " and the value "%ana%";
// "Iniciado" gives "ana%" and "Finalizado" "%ana". Any other operator is copied as it stands, so
// "<=" gives "<= :PALAVRA_PESQUISA " with the plain word. An empty word under "Contendo" becomes
// "%%", which matches any text that is not null.
TF_PesquisaPalavra::Comparacao TF_PesquisaPalavra::Predicado(const QString &operador, const QString &valor)
{
    const QString palavra = valor.trimmed();
    const QString parametro = u':' + ParametroPalavra + u' ';
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE ") + parametro, u'%' + palavra + u'%'};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE ") + parametro, palavra + u'%'};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE ") + parametro, u'%' + palavra};
    return {operador + u' ' + parametro, palavra};
}

void TF_PesquisaPalavra::preencheCampos(int indice, const QString &retira)
{
    ComboBox1->clear();
    for (const db::Field *f : m_query.fields())
        ComboBox1->addItem(f->fieldName());
    ComboBox1->setCurrentIndex(indice >= 0 && indice < ComboBox1->count() ? indice : -1);
    for (int i = ComboBox1->count() - 1; i >= 0; --i) {
        if (ComboBox1->itemText(i).toUpper() == retira) {
            ComboBox1->removeItem(i);
            break;
        }
    }
    // The fields change at each opening: the list is as wide as its longest one, never cut.
    int largura = 0;
    for (int i = 0; i < ComboBox1->count(); ++i)
        largura = std::max(largura, ComboBox1->fontMetrics().horizontalAdvance(ComboBox1->itemText(i)));
    QStyleOptionComboBox opcao;
    opcao.initFrom(ComboBox1);
    ComboBox1->setMinimumWidth(
        ComboBox1->style()->sizeFromContents(QStyle::CT_ComboBox, &opcao, QSize(largura, ComboBox1->fontMetrics().height()), ComboBox1).width());
}

// An index outside the list clears the selection instead of keeping the operator of an earlier
// opening.
void TF_PesquisaPalavra::selecionaOperador(int indice)
{
    ComboBox2->setCurrentIndex(indice >= 0 && indice < ComboBox2->count() ? indice : -1);
}

// Call it before ShowModal, because FormShow reads Tag to choose the first focus. Disabling
// Pesquisar1 keeps F3 from running a search while the panel is hidden.
void TF_PesquisaPalavra::usaPainel(bool usa)
{
    B_Localiza->setVisible(usa);
    Panel1->setVisible(usa);
    Pesquisar1->setEnabled(usa);
    Tag = usa ? 1 : 0;
}

// The index is 0-based here, so a caller's column 0 arrives as -1 and gives Null, as does one past
// the last field. A Null answer therefore does not prove that the user cancelled.
core::Variant TF_PesquisaPalavra::valorDoCampo(int indice) const
{
    if (!m_query.active() || m_query.isEmpty() || indice < 0 || indice >= m_query.fieldCount())
        return core::Variant::null();
    return m_query.field(indice).value();
}

void TF_PesquisaPalavra::FormShow()
{
    // A word left from an earlier opening is selected, so typing replaces it.
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else if (m_grade) {
        m_grade->setFocus();
    }
}

// The tool bar, the menu, Enter, a double click on the grid and a search that finds one row all
// end here, so an override sees each of these ways of accepting.
void TF_PesquisaPalavra::B_OKClick()
{
    setModalResult(ui::mrOk);
}

void TF_PesquisaPalavra::B_CancelaClick()
{
    setModalResult(ui::mrCancel);
}

void TF_PesquisaPalavra::Pesquisar1Click()
{
    B_LocalizaClick();
}

void TF_PesquisaPalavra::OK1Click()
{
    B_OKClick();
}

void TF_PesquisaPalavra::Cancela1Click()
{
    B_CancelaClick();
}

void TF_PesquisaPalavra::Localizar1Click()
{
    // A search that finds a single row accepts the dialog, so the grid may no longer be visible
    // afterwards. Otherwise the focus moves to the grid, and the next Enter chooses a row instead
    // of searching again.
    B_LocalizaClick();
    if (m_grade && m_grade->isVisible())
        m_grade->setFocus();
}

// Blanks alone also enable the button, as the word is trimmed only later, in Predicado.
void TF_PesquisaPalavra::Word_SearchChange()
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaPalavra::FormKeyPress(QChar &key)
{
    if (key == u'\r') {
        // The key is emptied before the click runs, so the caller finds nothing left to pass on to
        // the focused control.
        key = QChar();
        // The word box's own menu takes Enter before the form's.
        if (QApplication::focusWidget() == Word_Search)
            Localizar1Click();
        else
            OK1Click();
    } else if (key == QChar(0x1B)) {
        key = QChar();
        Cancela1Click();
    }
}

// Builds one condition from the column, the operator and the word, then reopens the query with it.
// For a text column NOME, "Contendo", the word "ana" and capitals, the condition is Upper of NOME,
// LIKE and the parameter, with "%ANA%" bound. Column and word go through the same case change,
// otherwise they could not match.
void TF_PesquisaPalavra::B_LocalizaClick()
{
    CursorEspera espera;
    const QString operador = ComboBox2->currentText();
    // The list shows field names while the condition needs the server's name for the column; the
    // shown text is used only when no field is found.
    const db::Field *campo = m_query.findField(ComboBox1->currentText());
    QString coluna = MarcadoresSQL::NomeCampo(campo ? campo->serverName() : ComboBox1->currentText());
    // A number or a date compared as text is written as text first, as the column would be read.
    if (campo && campo->dataType() != db::FieldType::String && (!RadioIdentico->isChecked() || operadorLike(operador)))
        coluna = QStringLiteral("TO_CHAR(") + coluna + u')';
    QString palavra = Word_Search->text();
    if (RadioMaiuscula->isChecked()) {
        coluna = QStringLiteral("Upper(") + coluna + u')';
        palavra = palavra.toUpper();
    } else if (RadioMinuscula->isChecked()) {
        coluna = QStringLiteral("Lower(") + coluna + u')';
        palavra = palavra.toLower();
    }
    const Comparacao comparacao = Predicado(operador, palavra);
    // The change is made on a copy of the current text, not on the caller's statement, so that an
    // order set by a title click can carry over.
    QStringList sql = m_query.sql();
    MarcadoresSQL::TrocaWhere(sql, {MarcadoresSQL::Where, QStringLiteral("WHERE ") + coluna + u' ' + comparacao.texto});
    m_query.close();
    m_query.setSql(sql);
    // The parameter is known only once the new text is set, and it needs its value before the
    // query opens.
    m_query.paramByName(ParametroPalavra).setAsString(comparacao.valor);
    m_query.open();

    // A single hit counts as the choice and accepts the dialog at once. No hit leaves the dialog
    // open for another word.
    if (m_query.recordCount() == 1)
        B_OKClick();
    else if (m_query.recordCount() > 1)
        m_query.first();
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : TF_PesquisaPalavra(Query, parent)
    , DBGrid1(new ui::DBGrid(this))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    B_Tabela = ToolBar2->addButton(QStringLiteral("B_Tabela"), QString());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    QFont negrito = DBGrid1->horizontalHeader()->font();
    negrito.setBold(true);
    DBGrid1->horizontalHeader()->setFont(negrito);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    DBGrid1->setQuery(&Query);
    colocaGrade(DBGrid1);
    ui::on(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { DBGrid1DblClick(); });
    ui::on(DBGrid1, &ui::DBGrid::titleClicked, this, [this](int column) { DBGrid1TitleClick(column); });
    // Searches and title clicks reopen the query too, so the columns are rebuilt after those as
    // well as after the first opening.
    Query.afterOpen = [this](db::Query &) { QueryAfterOpen(); };
    TF_PesquisaGlobal5::retranslate();
}

void TF_PesquisaGlobal5::retranslate()
{
    TF_PesquisaPalavra::retranslate();
    B_Tabela->setText(tr("&Tabela"));
}

// Query is a member and is destroyed before the QWidget base deletes its child grid. The grid must
// let go of it first, and the callback must not reach a dialog that is partly gone.
TF_PesquisaGlobal5::~TF_PesquisaGlobal5()
{
    Query.afterOpen = nullptr;
    DBGrid1->setQuery(nullptr);
}

core::Variant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                      pgStyle Style, const QString &OrderField)
{
    Query.close();
    // The brackets keep the caller's own WHERE apart from the one the search adds, which sees just
    // the columns of the result. The markers show where a later filter or order belongs.
    QStringList linhas{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), MarcadoresSQL::Where,
                       MarcadoresSQL::OrderBy};
    if (!OrderField.isEmpty())
        linhas << MarcadoresSQL::LinhaOrderBy(OrderField.trimmed());
    Query.setSql(linhas);
    // Set up before the opening, so a failing statement also leaves the query closed. On OK the
    // returned value is computed before this runs.
    const auto fecha = core::finally([this] { Query.close(); });
    Query.open();

    if (Style == pgWordSearch) {
        usaPainel(true);
        // Callers count from 1 and the lists from 0: field 2 and operator 3 select the second
        // column and "Contendo". ROWID is counted in that position, although it is then removed
        // from the list.
        preencheCampos(DefaultField - 1, QStringLiteral("ROWID"));
        selecionaOperador(DefaultOperator - 1);
    } else {
        usaPainel(false);
    }
    if (ShowModal() == ui::mrOk)
        return valorDoCampo(ResultField - 1);
    return core::Variant::null();
}

void TF_PesquisaGlobal5::QueryAfterOpen()
{
    std::vector<ui::GridColumn> colunas;
    for (const db::Field *f : Query.fields()) {
        ui::GridColumn c;
        c.name = c.fieldName = f->fieldName();
        c.caption = f->displayLabel.isEmpty() ? f->fieldName() : f->displayLabel;
        // ROWID is hidden, not left out, so grid columns and fields keep the same positions and
        // ResultField can still name it.
        c.visible = f->fieldName().toUpper() != QLatin1String("ROWID");
        c.readOnly = true;
        colunas.push_back(c);
    }
    DBGrid1->setColumns(std::move(colunas));
}

void TF_PesquisaGlobal5::DBGrid1DblClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    // The position counts hidden columns too, so it is looked up in the grid's full column list
    // and the field is then found by name.
    const auto &colunas = DBGrid1->gridModel()->columns();
    if (column < 0 || column >= int(colunas.size()))
        return;
    const db::Field *campo = Query.findField(colunas[size_t(column)].fieldName);
    if (!campo)
        return;
    CursorEspera espera;
    // Sorting also starts from the current text, including the WHERE line of an earlier search.
    QStringList sql = Query.sql();
    MarcadoresSQL::TrocaOrdem(sql, MarcadoresSQL::LinhaOrderBy(campo->serverName()),
                              MarcadoresSQL::AdicionaWhere::Nunca, MarcadoresSQL::PrimeiraLinha::Conta);
    Query.close();
    Query.setSql(sql);
    Query.open();
}
