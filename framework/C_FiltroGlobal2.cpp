/*
 * Lets the user edit a list of criteria and reopens a query with the WHERE they describe. Abre
 * copies the saved criteria into the dialog, runs Filtro and copies them back only if OK was set.
 * While the dialog is open the criteria are cached rows of Q_Criterio, and the grid keeps editors
 * open over the current row, moved by editaLinhaAtual. Filtro then builds the new SQL and tries it
 * on QryTeste before it touches the caller's query, so a criterion that fails leaves the list as
 * it was.
 */
#include "C_FiltroGlobal2.h"

#include "MarcadoresSQL.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Grid column numbers, in the order in which the constructor lists the column names. They are not
// positions in the SQL, where CONECTOR comes first.
enum Coluna { cCampo, cOperador, cValor1, cValor2, cConector };

// The controls of the criterion being edited, in place over its row.
class EditorCriterio : public QStyledItemDelegate
{
public:
    explicit EditorCriterio(TF_FiltroGlobal2 *form) : QStyledItemDelegate(form), m_form(form) {}

    // The object names are part of the contract: eventFilter, DBEdit1Click and DBEdit2Click find
    // the value editors by them.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        if (index.column() == cValor1 || index.column() == cValor2) {
            auto *edit = new QLineEdit(parent);
            edit->setObjectName(index.column() == cValor1 ? QStringLiteral("DBEdit1") : QStringLiteral("DBEdit2"));
            // Matches the VARCHAR(40) of VALOR1 and VALOR2 in the criteria statement.
            edit->setMaxLength(40);
            return edit;
        }
        auto *combo = new QComboBox(parent);
        switch (index.column()) {
        case cCampo:
            combo->setObjectName(QStringLiteral("DBComboBox1"));
            combo->addItems(m_form->NomesCampos);
            break;
        case cOperador:
            combo->setObjectName(QStringLiteral("DBComboBox2"));
            combo->addItems(TF_FiltroGlobal2::Operadores());
            break;
        default:
            combo->setObjectName(QStringLiteral("DBComboBox3"));
            combo->addItems({QStringLiteral("E"), QStringLiteral("OU")});
            break;
        }
        const bool operador = index.column() == cOperador;
        TF_FiltroGlobal2 *form = m_form;
        // activated comes only from a choice by the user, so setEditorData can set the index
        // without starting this again. The value is committed first because DBComboBox2Change
        // reads the operator from the record, not from the combo box. createEditor is const, hence
        // the cast to emit the signal.
        ui::on(combo, &QComboBox::activated, form, [this, combo, operador, form](int) {
            emit const_cast<EditorCriterio *>(this)->commitData(combo);
            if (operador)
                form->DBComboBox2Change();
        });
        return combo;
    }

    // A value not in the list, or an empty one, gives index -1 and shows no choice. The line edit
    // is set only when its text differs, since setText would throw the cursor to the end while the
    // user types.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString texto = index.data(Qt::EditRole).toString();
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentIndex(combo->findText(texto.trimmed()));
        else if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && edit->text() != texto)
            edit->setText(texto);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QString texto;
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            if (combo->currentIndex() < 0)
                return;  // nothing chosen: the value stays
            texto = combo->currentText();
        }
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            texto = edit->text();
        // An unchanged text is not written, so merely leaving an editor does not modify the
        // criterion.
        if (texto != index.data(Qt::EditRole).toString())
            model->setData(index, texto, Qt::EditRole);
    }

private:
    TF_FiltroGlobal2 *m_form;
};

} // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget *parent)
    : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    resize(640, 300);
    const TToolBarFrame frame = TToolBarFrame::build(this, QSize(67, 25));
    Panel_ToolBar = frame.Panel_ToolBar;
    ToolBar1 = frame.ToolBar1;
    B_OK = ToolBar1->addButton(QStringLiteral("B_OK"), QString());
    B_Cancela = ToolBar1->addButton(QStringLiteral("B_Cancela"), QString());

    auto *cliente = new QVBoxLayout(frame.client);
    Panel2 = new QWidget(frame.client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *titulos = new QHBoxLayout(Panel2);
    Label1 = new QLabel(Panel2);
    Label2 = new QLabel(Panel2);
    Label3 = new QLabel(Panel2);
    Label4 = new QLabel(Panel2);
    DBNavigator1 = new QWidget(Panel2);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto *navegador = new QHBoxLayout(DBNavigator1);
    navegador->setContentsMargins(0, 0, 0, 0);
    nbInsert = new QToolButton(DBNavigator1);
    nbInsert->setObjectName(QStringLiteral("nbInsert"));
    nbInsert->setText(QStringLiteral("+"));
    // Without focus on the navigator buttons, a click on them does not take it from the editor in
    // use.
    nbInsert->setFocusPolicy(Qt::NoFocus);
    nbDelete = new QToolButton(DBNavigator1);
    nbDelete->setObjectName(QStringLiteral("nbDelete"));
    nbDelete->setText(QStringLiteral("-"));
    nbDelete->setFocusPolicy(Qt::NoFocus);
    navegador->addWidget(nbInsert);
    navegador->addWidget(nbDelete);
    titulos->addWidget(Label1);
    titulos->addWidget(Label2);
    titulos->addWidget(Label3);
    titulos->addWidget(Label4, 1);
    titulos->addWidget(DBNavigator1);
    cliente->addWidget(Panel2);

    DBCtrlGrid1 = new ui::DBGrid(frame.client);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    // The triggers are off because editaLinhaAtual alone opens the editors, and keeps them open
    // for the whole current row.
    DBCtrlGrid1->setItemDelegate(new EditorCriterio(this));
    DBCtrlGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBCtrlGrid1->horizontalHeader()->hide();
    DBCtrlGrid1->horizontalHeader()->setStretchLastSection(true);
    DBCtrlGrid1->verticalHeader()->setDefaultSectionSize(28);
    // Comes to 228 pixels; the 28 must follow the row height set just above.
    DBCtrlGrid1->setMinimumHeight(8 * 28 + 4);  // eight criteria in sight
    cliente->addWidget(DBCtrlGrid1, 1);

    // The same statement as the list screen's criteria query, so that CopiaCriterios can copy in
    // both directions by position.
    Q_Criterio.setSql(TF_EntryGrid5::SqlCriterio());
    Q_Criterio.cachedUpdates = true;
    Upd_Criterio.insertSql = QStringList{QStringLiteral("/* inserido para permitir inserir */")};
    Upd_Criterio.modifySql = QStringList{QStringLiteral("/* inserido para permitir alterar */")};
    Upd_Criterio.deleteSql = QStringList{QStringLiteral("/* inserido para permitir excluir */")};
    Q_Criterio.updateObject = &Upd_Criterio;
    Q_Criterio.afterInsert = [this](db::Query &) { ui::guard(this, [this] { Q_CriterioAfterInsert(); }); };
    std::vector<ui::GridColumn> colunas;
    // Must keep the order of the Coluna values, by which the delegate picks the editor.
    for (const char *campo : {"CAMPO", "OPERADOR", "VALOR1", "VALOR2", "CONECTOR"}) {
        ui::GridColumn c;
        c.name = c.fieldName = QString::fromLatin1(campo);
        colunas.push_back(c);
    }
    DBCtrlGrid1->setColumns(std::move(colunas));
    DBCtrlGrid1->setQuery(&Q_Criterio);
    connect(DBCtrlGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { editaLinhaAtual(); });

    ui::on(B_OK, &QToolButton::clicked, this, [this](bool) { B_OK1Click(); });
    ui::on(B_Cancela, &QToolButton::clicked, this, [this](bool) { B_Cancela1Click(); });
    // Opens the criteria query if needed, since a row can only be inserted into an open one; the
    // delete button below ignores a closed or empty query.
    ui::on(nbInsert, &QToolButton::clicked, this, [this](bool) {
        if (!Q_Criterio.active())
            Q_Criterio.open();
        Q_Criterio.insert();
    });
    ui::on(nbDelete, &QToolButton::clicked, this, [this](bool) {
        if (Q_Criterio.active() && !Q_Criterio.isEmpty())
            Q_Criterio.deleteRecord();
    });
    TF_FiltroGlobal2::retranslate();
}

// Q_Criterio is a member and is destroyed before the child widgets, so the grid must let go of it
// here. The insert handler is dropped because it captures this form.
TF_FiltroGlobal2::~TF_FiltroGlobal2()
{
    Q_Criterio.afterInsert = nullptr;
    DBCtrlGrid1->setQuery(nullptr);
}

void TF_FiltroGlobal2::retranslate()
{
    setWindowTitle(tr("Filtro"));
    B_OK->setText(tr("&OK"));
    B_Cancela->setText(tr("&Cancela"));
    Label1->setText(tr("Critério de Seleção"));
    Label2->setText(tr("Campo"));
    Label3->setText(tr("Operador"));
    Label4->setText(tr("Valor"));
}

void TF_FiltroGlobal2::Abre(TF_EntryGrid5 &lista, db::Query &MainTable, db::Query &criterios)
{
    auto *filtro = new TF_FiltroGlobal2(&lista);
    // Set up right after the creation, so the form is released also when copying or filtering
    // throws.
    const auto libera = qScopeGuard([filtro] { ui::TApplication::Release(filtro); });
    TF_EntryGrid5::CopiaCriterios(criterios, filtro->Q_Criterio);
    filtro->Filtro(MainTable);
    // OK becomes true only at the very end of Filtro. After a cancel, an invalid date or a
    // rejected statement, the edited rows are dropped and the saved criteria stay.
    if (filtro->OK)
        TF_EntryGrid5::CopiaCriterios(filtro->Q_Criterio, criterios);
}

// The texts are stored in the criteria and compared literally, as with "NULO", "ENTRE" and "IGUAL"
// here, so changing one means changing each place that tests it.
QStringList TF_FiltroGlobal2::Operadores()
{
    return {QStringLiteral("CONTENDO"), QStringLiteral("DENTRO"), QStringLiteral("DIFERENTE"), QStringLiteral("ENTRE"),
            QStringLiteral("FINALIZADO"), QStringLiteral("IGUAL"), QStringLiteral("INICIADO"), QStringLiteral("MAIOR"),
            QStringLiteral("MAIOR IGUAL"), QStringLiteral("MENOR"), QStringLiteral("MENOR IGUAL"), QStringLiteral("NULO")};
}

// Moves the editors to the current row. m_linhaEditada is a persistent index, so it follows its
// row when others are inserted above and becomes invalid when the row is removed. Going from row 0
// to row 2 closes the editors of row 0 and opens those of row 2; with no current row it only
// closes. With recria the editors are rebuilt even on the same row.
void TF_FiltroGlobal2::editaLinhaAtual(bool recria)
{
    const int linha = DBCtrlGrid1->currentIndex().row();
    const int editada = m_linhaEditada.isValid() ? m_linhaEditada.row() : -1;
    if (linha == editada && !recria)
        return;
    auto *modelo = DBCtrlGrid1->model();
    if (editada >= 0)
        for (int c = 0; c < modelo->columnCount(); ++c)
            DBCtrlGrid1->closePersistentEditor(modelo->index(editada, c));
    m_linhaEditada = linha >= 0 ? QPersistentModelIndex(modelo->index(linha, 0)) : QPersistentModelIndex();
    if (linha >= 0)
        for (int c = 0; c < modelo->columnCount(); ++c)
            DBCtrlGrid1->openPersistentEditor(modelo->index(linha, c));
}

// Gives an empty text when there is no criterion, which callers treat as an operator that is
// neither NULO nor ENTRE.
QString TF_FiltroGlobal2::operadorAtual() const
{
    return Q_Criterio.active() && !Q_Criterio.isEmpty() ? Q_Criterio.fieldByName(QStringLiteral("OPERADOR")).asString().trimmed()
                                                         : QString();
}

bool TF_FiltroGlobal2::eventFilter(QObject *watched, QEvent *event)
{
    const auto tipo = event->type();
    // The value editors are children of the grid's viewport, which tells them from other controls.
    // The filter runs before the editor gets the event, so the read-only state is right by the
    // time the click or focus arrives. The event is then passed on as usual.
    if ((tipo == QEvent::MouseButtonPress || tipo == QEvent::FocusIn || tipo == QEvent::MouseButtonDblClick)
        && watched->parent() == DBCtrlGrid1->viewport()) {
        if (watched->objectName() == QLatin1String("DBEdit1") && tipo == QEvent::MouseButtonPress)
            ui::guard(this, [this] { DBEdit1Click(); });
        else if (watched->objectName() == QLatin1String("DBEdit2"))
            ui::guard(this, [this] { DBEdit2Click(); });
    }
    return ui::Form::eventFilter(watched, event);
}

void TF_FiltroGlobal2::DBEdit1Click()
{
    auto *edit = DBCtrlGrid1->viewport()->findChild<QLineEdit *>(QStringLiteral("DBEdit1"));
    if (!edit)
        return;
    // NULO takes no value, so the first one cannot be typed.
    const bool nulo = operadorAtual() == QLatin1String("NULO");
    edit->setReadOnly(nulo);
    edit->setCursor(nulo ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

void TF_FiltroGlobal2::DBEdit2Click()
{
    auto *edit = DBCtrlGrid1->viewport()->findChild<QLineEdit *>(QStringLiteral("DBEdit2"));
    if (!edit)
        return;
    // Only ENTRE uses a second value; with no operator at all the field is closed too.
    const bool entre = operadorAtual() == QLatin1String("ENTRE");
    edit->setReadOnly(!entre);
    edit->setCursor(entre ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

// Removes values the new operator does not use. Going from ENTRE with 10 and 20 to IGUAL keeps 10
// and clears 20; going to NULO clears both. ENTRE needs both, so nothing changes.
void TF_FiltroGlobal2::DBComboBox2Change()
{
    const QString operador = operadorAtual();
    if (operador == QLatin1String("ENTRE"))
        return;
    Q_Criterio.edit();
    if (operador == QLatin1String("NULO"))
        Q_Criterio.fieldByName(QStringLiteral("VALOR1")).clear();
    Q_Criterio.fieldByName(QStringLiteral("VALOR2")).clear();
}

// Gives a new criterion a connector and an operator at once; the field name is filled only if the
// row has none yet.
void TF_FiltroGlobal2::Q_CriterioAfterInsert()
{
    Q_Criterio.fieldByName(QStringLiteral("CONECTOR")).setAsString(QStringLiteral("E"));
    Q_Criterio.fieldByName(QStringLiteral("OPERADOR")).setAsString(QStringLiteral("IGUAL"));
    if (Q_Criterio.fieldByName(QStringLiteral("CAMPO")).isNull())
        Q_Criterio.fieldByName(QStringLiteral("CAMPO")).setAsString(CampoDefault);
}

void TF_FiltroGlobal2::B_OK1Click()
{
    // The controls of the criterion being edited hand their texts to it before the dialog ends.
    const int linha = DBCtrlGrid1->currentIndex().row();
    // Editors exist only over the edited row, so the commit is skipped when that is not the
    // current one.
    if (linha >= 0 && m_linhaEditada.isValid() && linha == m_linhaEditada.row())
        for (int c = 0; c < DBCtrlGrid1->model()->columnCount(); ++c)
            if (QWidget *editor = DBCtrlGrid1->indexWidget(DBCtrlGrid1->model()->index(linha, c)))
                emit DBCtrlGrid1->itemDelegate()->commitData(editor);
    // Settles a row still being edited or inserted, so that Filtro counts and reads finished
    // records.
    if (Q_Criterio.active())
        Q_Criterio.checkBrowseMode();
    setModalResult(ui::mrOk);
}

void TF_FiltroGlobal2::B_Cancela1Click()
{
    setModalResult(ui::mrCancel);
}

void TF_FiltroGlobal2::Filtro(db::Query &MTable)
{
    NomesCampos.clear();
    for (const db::Field *f : MTable.fields())
        NomesCampos << f->fieldName();
    // The first field of the query, or an empty text when it has none.
    CampoDefault = NomesCampos.value(0);
    // The caller's parameter values are kept aside because the SQL is about to be replaced;
    // daValores puts them back.
    ParametersValues.clear();
    for (const db::Param &p : MTable.params())
        ParametersValues.emplace_back(p.name(), p.value());
    const QStringList trabalho = MTable.sql();
    // Stays false on each early return below, which is how Abre knows that nothing was applied.
    OK = false;
    const auto esquece = qScopeGuard([this] { ParametersValues.clear(); });
    if (!Q_Criterio.active())
        Q_Criterio.open();
    Q_Criterio.first();
    editaLinhaAtual(true);  // the field list has changed

    if (ShowModal() != ui::mrOk)
        return;

    // The body and the ordering are kept apart so that the new WHERE lines can go between them.
    const MarcadoresSQL::Partes partes = MarcadoresSQL::SeparaWhereOrdem(trabalho, MarcadoresSQL::PrimeiraLinha::Ignora);
    const int criterios = Q_Criterio.recordCount();
    const int iCampo = Q_Criterio.fieldByName(QStringLiteral("CAMPO")).index();
    const int iOperador = Q_Criterio.fieldByName(QStringLiteral("OPERADOR")).index();
    const int iValor1 = Q_Criterio.fieldByName(QStringLiteral("VALOR1")).index();
    const int iValor2 = Q_Criterio.fieldByName(QStringLiteral("VALOR2")).index();
    const int iConector = Q_Criterio.fieldByName(QStringLiteral("CONECTOR")).index();
    std::vector<MarcadoresSQL::CriterioFiltro> linhasCriterio;
    for (int i = 0; i < criterios; ++i) {
        const QString nomeCampo = Q_Criterio.valueAt(i, iCampo).toString().trimmed();
        // The user picks a field name, but the SQL needs the server's name for it. A name not
        // found in the query is passed on as it stands. The date flag is set for DateTime fields
        // only.
        const db::Field *campo = MTable.findField(nomeCampo);
        linhasCriterio.push_back({.campo = campo ? campo->serverName() : nomeCampo,
                                  .data = campo && campo->dataType() == db::FieldType::DateTime,
                                  .operador = Q_Criterio.valueAt(i, iOperador).toString(),
                                  .valor1 = Q_Criterio.valueAt(i, iValor1).toString(),
                                  .valor2 = Q_Criterio.valueAt(i, iValor2).toString(),
                                  .conector = Q_Criterio.valueAt(i, iConector).toString()});
    }
    MarcadoresSQL::WhereFiltro where;
    try {
        where = MarcadoresSQL::MontaWhereFiltro(linhasCriterio);
    } catch (const MarcadoresSQL::DataInvalida &) {
        ui::MessageDlg(tr("Data Inválida!") + u'\n' + tr("Formato válido : DD/MM/AAAA"), ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    const QStringList linhas = partes.corpo + where.linhas;

    // Used for both the trial and the real query, so they run with the same values. A saved
    // parameter that the new statement no longer has is skipped; the criteria's own values go in
    // as parameters, not as SQL text.
    auto daValores = [&](db::Query &q) {
        for (const auto &[nome, valor] : ParametersValues)
            if (db::Param *p = q.params().findParam(nome))
                p->setValue(valor);
        for (const auto &[nome, texto] : where.parametros)
            q.paramByName(nome).setAsString(texto);
    };

    bool abriu = false;
    QryTeste.close();
    // The false condition lets the server check the statement without fetching the list. With two
    // criteria there is already a WHERE, so it is joined by AND; with none it has to bring its own
    // WHERE. The ordering is left out of the trial.
    QryTeste.setSql(linhas + QStringList{criterios > 0 ? QStringLiteral("AND 1 = 0") : QStringLiteral("WHERE 1 = 0")});
    daValores(QryTeste);
    try {
        QryTeste.open();
        abriu = true;
    } catch (...) {
        abriu = false;
    }
    QryTeste.close();

    // Whatever error the trial raised ends in this one message, with MTable still untouched.
    if (!abriu) {
        ui::MessageDlg(tr("Erro no Critério de Seleção!"), ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    // The values must follow setSql, because they belong to the parameters of the new statement,
    // and must precede open. OK comes last: if open throws, it stays false and the criteria are
    // not saved.
    MTable.close();
    MTable.setSql(linhas + partes.ordem);
    daValores(MTable);
    MTable.open();
    OK = true;
}
