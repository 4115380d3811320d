/*
 * Runs a browse screen around MainTable: the constructor creates the buttons, the shortcuts and
 * the two query set-ups, and FormShow reads the rights and opens the data. MainTable's open, post
 * and delete events end in Ativa_Desativa_Botoes, which sets the buttons first and then gives the
 * menu actions the same state. A menu action clicks its button, so mouse, menu and shortcut end in
 * the same virtual handler. Sorting rewrites the query's SQL and opens it again, while filtering
 * goes through TF_FiltroGlobal2, with Q_Criterio_Filtro2 holding the criteria between two openings
 * of that dialog.
 */
#include "C_EntryGrid5.h"

#include "C_FiltroGlobal2.h"
#include "C_Listagem5.h"
#include "U_Preview.h"
#include "MarcadoresSQL.h"
#include "session/U_NORVA.h"
#include "platform/core/Exception.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>

#include <memory>

// One hook shared by all screens of the program; if it is set to an empty function, B_PrintClick
// raises an exception.
TF_EntryGrid5::Listagem TF_EntryGrid5::ImprimeListagem = TF_EntryGrid5::Listagem5;

std::unique_ptr<TF_Listagem5> TF_EntryGrid5::CriaListagem(TF_EntryGrid5 &lista, ui::DBGrid &grade, const QString &titulo)
{
    // The kind of view follows from which of the screen's pointers holds this grid's address. A
    // grid that is neither Grid nor cxGridTV is taken as the banded one, so passing a grid from
    // elsewhere also gives TabelaBandas.
    const TF_Listagem5::Vista vista = &grade == lista.Grid       ? TF_Listagem5::Grade
                                      : &grade == lista.cxGridTV ? TF_Listagem5::TabelaGrid
                                                                 : TF_Listagem5::TabelaBandas;
    auto listagem = std::make_unique<TF_Listagem5>(qApp);
    listagem->CriaRelatorio(grade, vista);
    listagem->QRLabel1.element.text = titulo;
    return listagem;
}

void TF_EntryGrid5::Listagem5(TF_EntryGrid5 &lista, ui::DBGrid &grade, const QString &titulo)
{
    // Has to stay alive until Execute returns, because the preview works on the report obtained
    // from it.
    const auto listagem = CriaListagem(lista, grade, titulo);
    TF_Preview preview(&lista);
    preview.Execute(listagem->Relatorio());
}

namespace {

// The hour-glass until the end of the block, also on error.
struct HourGlass
{
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; doing it in the
    // destructor keeps the pair matched on early returns too.
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

QFrame *addSeparator(TToolBar *bar, const QString &name)
{
    auto *separator = new QFrame(bar);
    separator->setObjectName(name);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setFixedWidth(8);
    // The cast is unchecked: the bar must have a QHBoxLayout whose last item is the stretch. With
    // three buttons and the stretch, count() is 4, so the separator goes in at index 3 and the
    // stretch moves to 4.
    auto *row = static_cast<QHBoxLayout *>(bar->layout());
    row->insertWidget(row->count() - 1, separator);
    return separator;
}

// findChildren searches the whole tree below the form, so grids inside panels or tabs are unhooked
// as well.
void desligaControles(QWidget *form)
{
    for (ui::DataSource *source : form->findChildren<ui::DataSource *>())
        source->setDataSet(nullptr);
    for (ui::DBGrid *grid : form->findChildren<ui::DBGrid *>())
        grid->setQuery(nullptr);
}

// Asks the server in one query. NVL turns an unset right into 0 and only the value 1 forbids, so a
// user with nothing set may do everything.
DireitosUsuario DireitosUsuario::Le()
{
    auto query = std::make_unique<db::Query>();
    query->setSql(QStringLiteral(
        "SELECT NVL(norva.pkg_norva.get_NO_INSERT,0) NO_INSERT, NVL(norva.pkg_norva.get_NO_UPDATE,0) NO_UPDATE, "
        "NVL(norva.pkg_norva.get_NO_DELETE,0) NO_DELETE from DUAL"));
    query->open();
    DireitosUsuario direitos;
    direitos.NO_Insert = query->fieldByName(QStringLiteral("NO_INSERT")).asInteger() == 1;
    direitos.NO_Update = query->fieldByName(QStringLiteral("NO_UPDATE")).asInteger() == 1;
    direitos.NO_Delete = query->fieldByName(QStringLiteral("NO_DELETE")).asInteger() == 1;
    return direitos;
}

TF_EntryGrid5::TF_EntryGrid5(QWidget *parent)
    : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_EntryGrid5"));
    KeyPreview = true;

    B_Novo = addToolButton(QStringLiteral("B_Novo"), QString());
    B_Altera = addToolButton(QStringLiteral("B_Altera"), QString());
    B_Exclui = addToolButton(QStringLiteral("B_Exclui"), QString());
    Template_Separator1 = addSeparator(ToolBar1, QStringLiteral("Template_Separator1"));
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QString());
    B_Pesquisa_Principal = addToolButton(QStringLiteral("B_Pesquisa_Principal"), QString());
    B_Filtro = addToolButton(QStringLiteral("B_Filtro"), QString());
    B_Print = addToolButton(QStringLiteral("B_Print"), QString());
    Template_Separator2 = addSeparator(ToolBar1, QStringLiteral("Template_Separator2"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QString());
    Template_Separator3 = addSeparator(ToolBar1, QStringLiteral("Template_Separator3"));

    // The lambdas call virtual methods at click time, so a descendant's override runs although the
    // connection is made here.
    ui::on(B_Novo, &QToolButton::clicked, this, [this](bool) { B_NovoClick(); });
    ui::on(B_Altera, &QToolButton::clicked, this, [this](bool) { B_AlteraClick(); });
    ui::on(B_Exclui, &QToolButton::clicked, this, [this](bool) { B_ExcluiClick(); });
    ui::on(B_Localiza, &QToolButton::clicked, this, [this](bool) { B_LocalizaClick(); });
    ui::on(B_Pesquisa_Principal, &QToolButton::clicked, this, [this](bool) { B_Pesquisa_PrincipalClick(); });
    ui::on(B_Filtro, &QToolButton::clicked, this, [this](bool) { B_FiltroClick(); });
    ui::on(B_Print, &QToolButton::clicked, this, [this](bool) { B_PrintClick(); });
    ui::on(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = addShortcut(QStringLiteral("Novo1"), QKeySequence(Qt::Key_Insert), [this] { Novo1Click(); });
    Altera1 = addShortcut(QStringLiteral("Altera1"), QKeySequence(Qt::ALT | Qt::Key_Return), [this] { Altera1Click(); });
    Exclui1 = addShortcut(QStringLiteral("Exclui1"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { Exclui1Click(); });
    Filtro1 = addShortcut(QStringLiteral("Filtro1"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Filtro1Click(); });
    Imprime1 = addShortcut(QStringLiteral("Imprime1"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { Imprime1Click(); });
    Sair1 = addShortcut(QStringLiteral("Sair1"), QKeySequence(Qt::ALT | Qt::Key_F4), [this] { Sair1Click(); });
    PopupMenu1->addActions({Novo1, Altera1, Exclui1});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({Filtro1, Imprime1});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Sair1);
    // With this policy Qt emits the signal below instead of opening a menu itself. The position
    // comes in the form's coordinates, hence mapToGlobal.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    MainTable.cachedUpdates = true;
    MainTable.updateObject = &UPD_MainTable;
    // Wrapped in lambdas so that a descendant changes the reaction by overriding the method and
    // leaves these handlers in place.
    MainTable.afterOpen = [this](db::Query &) { MainTableAfterOpen(); };
    MainTable.afterPost = [this](db::Query &) { MainTableAfterPost(); };
    MainTable.afterDelete = [this](db::Query &) { MainTableAfterDelete(); };
    DS_MainTable = new ui::DataSource(&MainTable, this);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));

    // These statements hold nothing but an SQL comment: the criteria have no table behind them and
    // exist only as rows in the query's cache.
    Upd_Criterio.insertSql = QStringList{QStringLiteral("/* inserido para permitir inserir */")};
    Upd_Criterio.modifySql = QStringList{QStringLiteral("/* inserido para permitir alterar */")};
    Upd_Criterio.deleteSql = QStringList{QStringLiteral("/* inserido para permitir excluir */")};
    Q_Criterio_Filtro2.setSql(SqlCriterio());
    Q_Criterio_Filtro2.cachedUpdates = true;
    Q_Criterio_Filtro2.updateObject = &Upd_Criterio;

    // Must come after the last button and action is created, as retranslate uses their pointers
    // unchecked.
    TF_EntryGrid5::retranslate();
    ui::guard(this, [this] { FormCreate(); });
}

TF_EntryGrid5::~TF_EntryGrid5()
{
    // The descendant's part is already destroyed here, so the call reaches this class's
    // FormDestroy, which closes MainTable while the grids are still attached.
    ui::guard(this, [this] { FormDestroy(); });
    // The controls go after the queries: unhook them first.
    desligaControles(this);
}

void TF_EntryGrid5::retranslate()
{
    TF_Global_Form5::retranslate();
    B_Novo->setText(tr("&Novo"));
    B_Novo->setToolTip(tr("Cria um novo registro"));
    B_Altera->setText(tr("&Altera"));
    B_Altera->setToolTip(tr("Altera o registro corrente"));
    B_Exclui->setText(tr("&Exclui"));
    B_Exclui->setToolTip(tr("Exclui o registro corrente"));
    B_Localiza->setText(tr("&Localiza"));
    B_Localiza->setToolTip(tr("Localiza um registro"));
    B_Pesquisa_Principal->setText(tr("&Pesquisa"));
    B_Pesquisa_Principal->setToolTip(tr("Localiza um registro"));
    B_Filtro->setText(tr("&Filtro"));
    B_Filtro->setToolTip(tr("Filtra os dados"));
    B_Print->setText(tr("&Imprime"));
    B_Print->setToolTip(tr("Imprime relatório de conferência"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a janela"));
    Novo1->setText(tr("&Novo"));
    Altera1->setText(tr("&Altera"));
    Exclui1->setText(tr("&Exclui"));
    Filtro1->setText(tr("&Filtro"));
    Imprime1->setText(tr("&Imprime"));
    Sair1->setText(tr("&Sair"));
}

// The casts give an empty result typed, sized columns: 2 characters hold "OU", and 15 hold the
// longest operator, "MENOR IGUAL", with 11. Both criteria queries must use this same statement,
// because CopiaCriterios pairs columns by position.
QStringList TF_EntryGrid5::SqlCriterio()
{
    return {QStringLiteral("SELECT CAST(NULL AS VARCHAR(2)) CONECTOR, CAST(NULL AS VARCHAR(30)) CAMPO,"),
            QStringLiteral("       CAST(NULL AS VARCHAR(15)) OPERADOR, CAST(NULL AS VARCHAR(40)) VALOR1,"),
            QStringLiteral("       CAST(NULL AS VARCHAR(40)) VALOR2"),
            QStringLiteral("FROM DUAL WHERE 1 = 0")};
}

void TF_EntryGrid5::CopiaCriterios(db::Query &origem, db::Query &destino)
{
    destino.close();
    destino.open();
    // Walks origem from its first row and leaves it past the last one. An empty origem simply
    // leaves destino empty.
    origem.first();
    while (!origem.eof()) {
        destino.append();
        // Stops at the shorter of the two column lists. Defaults that an insert handler put into
        // the new row are overwritten here, before the post.
        for (int i = 0; i < origem.fieldCount() && i < destino.fieldCount(); ++i)
            destino.field(i).setValue(origem.field(i).value());
        destino.post();
        origem.next();
    }
}

void TF_EntryGrid5::LeDireitos()
{
    const DireitosUsuario direitos = DireitosUsuario::Le();
    NO_Insert = direitos.NO_Insert;
    NO_Update = direitos.NO_Update;
    NO_Delete = direitos.NO_Delete;
}

// Reopening the criteria query empties it, so each showing starts without criteria. The rights
// must be read before MainTable opens, since its afterOpen handler already sets the buttons from
// them. The last call sets the buttons even when a descendant's MainTableAfterOpen does not.
void TF_EntryGrid5::FormShow()
{
    Q_Criterio_Filtro2.close();
    Q_Criterio_Filtro2.open();
    ui::TApplication::instance().ProcessMessages();
    LeDireitos();
    MainTable.open();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    // Depends on the right alone, because a record can be inserted into an empty table.
    B_Novo->setEnabled(!NO_Insert);
    if (MainTable.active() && !MainTable.isEmpty()) {
        // isVisibleTo tells whether the button would show once the form does, so it also works
        // before the form is on screen. A button that a descendant has hidden is left as it is.
        if (B_Altera->isVisibleTo(this))
            B_Altera->setEnabled(true);
        if (B_Exclui->isVisibleTo(this) && !NO_Delete)
            B_Exclui->setEnabled(true);
        if (B_Print->isVisibleTo(this))
            B_Print->setEnabled(true);
    } else {
        for (TToolButton *b : {B_Altera, B_Exclui, B_Print})
            if (b->isVisibleTo(this))
                b->setEnabled(false);
    }
    // Done last, so that the menu and the shortcuts copy the final state of the buttons.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TF_EntryGrid5::MainTableAfterOpen()
{
    Ativa_Desativa_Botoes();
}

// The first row posted into an empty table makes altering and printing possible.
void TF_EntryGrid5::MainTableAfterPost()
{
    Ativa_Desativa_Botoes();
}

// Deleting the last row leaves the table empty, which switches off Altera, Exclui and Imprime.
void TF_EntryGrid5::MainTableAfterDelete()
{
    Ativa_Desativa_Botoes();
}

// Acts only on a control of this window; with the focus elsewhere or nowhere there is nothing to
// complete.
void TF_EntryGrid5::B_LocalizaClick()
{
    // The focused control completes its pending edit and keeps the focus: taking the focus away
    // would make the control run its exit (a refresh again) and leave the user on no control.
    if (QWidget *focused = QApplication::focusWidget(); focused && focused->window() == this)
        ui::commitPendingEdit(focused);
}

void TF_EntryGrid5::B_FiltroClick()
{
    // The dialog itself changes MainTable's SQL and reopens it, and writes the criteria back only
    // when that succeeded.
    TF_FiltroGlobal2::Abre(*this, MainTable, Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_PrintClick()
{
    // The first pointer that is set wins. A screen without a grid prints nothing and gives no
    // message.
    ui::DBGrid *grade = Grid ? Grid : cxGridTV ? cxGridTV : cxGridBandTV;
    if (!grade)
        return;
    if (!ImprimeListagem)
        throw core::Exception(tr("A impressão da listagem não está disponível neste programa."));
    ImprimeListagem(*this, *grade, tr("Listagem ") + windowTitle());
}

void TF_EntryGrid5::B_SairClick()
{
    Close();
}

// click() does nothing on a disabled button, so the shortcuts obey the same rights and table state
// as the tool bar.
void TF_EntryGrid5::Novo1Click() { B_Novo->click(); }
void TF_EntryGrid5::Altera1Click() { B_Altera->click(); }
void TF_EntryGrid5::Exclui1Click() { B_Exclui->click(); }
void TF_EntryGrid5::Filtro1Click() { B_Filtro->click(); }
void TF_EntryGrid5::Imprime1Click() { B_Print->click(); }
void TF_EntryGrid5::Sair1Click() { B_Sair->click(); }

void TF_EntryGrid5::CliqueTitulo(ui::DBGrid &grade, int coluna)
{
    HourGlass cursor;
    db::Query *query = grade.gridModel()->query();
    const db::Field *campo = grade.fieldOf(coluna);
    if (!query || !campo)
        return;
    QStringList sql = query->sql();
    // The ordering uses the column's server name, which may differ from the field name shown. The
    // change is made on a copy of the SQL and then set as a whole.
    MarcadoresSQL::TrocaOrdem(sql, MarcadoresSQL::LinhaOrderBy(campo->serverName()),
                              MarcadoresSQL::AdicionaWhere::SemMarcadorWhere, MarcadoresSQL::PrimeiraLinha::Ignora);
    query->setSql(sql);
    query->open();
}

void TF_EntryGrid5::CliqueTituloCxGrid(QWidget *pGrid, int coluna)
{
    HourGlass cursor;
    // Looks for a grid of the form by the widget's object name first, and falls back on the widget
    // itself when it is a DBGrid.
    auto *view = pGrid ? component<ui::DBGrid>(pGrid->objectName()) : nullptr;
    if (!view && pGrid)
        view = qobject_cast<ui::DBGrid *>(pGrid);
    db::Query *query = view ? view->gridModel()->query() : nullptr;
    const db::Field *campo = view ? view->fieldOf(coluna) : nullptr;
    if (!query || !campo)
        return;
    // Descending only when this column is already sorted ascending. Repeated clicks on column 3
    // give ASC, DESC, ASC; a click on another column starts again with ASC.
    const bool descendente = view->sortedColumn() == coluna && view->sortedAscending();
    const QString direcao = Iif(descendente, QStringLiteral("DESC"), QStringLiteral("ASC")).toString();
    QStringList sql = query->sql();
    MarcadoresSQL::TrocaOrdem(sql, MarcadoresSQL::LinhaOrderBy(campo->serverName(), direcao),
                              MarcadoresSQL::AdicionaWhere::SemMarcadorWhere, MarcadoresSQL::PrimeiraLinha::Ignora);
    query->setSql(sql);
    // Records the new direction, which the next click reads to decide its own.
    view->setSortedColumn(coluna, !descendente);
    query->open();
}

// Handles Enter alone and leaves other keys untouched. In a grid it moves to the next column,
// elsewhere to the next control, and in both cases the key is cleared.
void TF_EntryGrid5::FormKeyPress(QChar &key)
{
    if (key != u'\r')
        return;
    QWidget *focused = QApplication::focusWidget();
    if (QAbstractItemView *grid = dataGridOf(focused)) {
        advanceGridColumn(grid);
        key = QChar();
        return;
    }
    key = QChar();
    SelectNext();
}

void TF_EntryGrid5::FormClose()
{
    // Drops the criteria; MainTable stays open until FormDestroy.
    Q_Criterio_Filtro2.close();
}

void TF_EntryGrid5::done(int result)
{
    // A modal showing ends here without a close event.
    ui::guard(this, [this] { FormClose(); });
    TF_Global_Form5::done(result);
}

void TF_EntryGrid5::FormDestroy()
{
    MainTable.close();
}
