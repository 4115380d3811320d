#pragma once

#include "C_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

#include <functional>
#include <memory>

class QMenu;
class TF_Listagem5;

// The base of every browse screen: the standard tool bar and pop-up menu, the main query MainTable
// that the descendant shows in a grid, the user's rights read from the server, a filter whose
// criteria last until the screen closes, click-on-title sorting and the printed listing of a grid.
class TF_EntryGrid5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget *parent = nullptr);
    ~TF_EntryGrid5() override;
    void retranslate() override;

    TToolButton *B_Novo;
    TToolButton *B_Altera;
    TToolButton *B_Exclui;
    TToolButton *B_Localiza;
    TToolButton *B_Pesquisa_Principal;
    TToolButton *B_Filtro;
    TToolButton *B_Print;
    TToolButton *B_Sair;
    QFrame *Template_Separator1;
    QFrame *Template_Separator2;
    QFrame *Template_Separator3;

    QMenu *PopupMenu1;
    QAction *Novo1;
    QAction *Altera1;
    QAction *Exclui1;
    QAction *Filtro1;
    QAction *Imprime1;
    QAction *Sair1;

    db::Query MainTable;
    db::UpdateSql UPD_MainTable;
    ui::DataSource *DS_MainTable;
    db::Query Q_Criterio_Filtro2;
    db::UpdateSql Upd_Criterio;

    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The grid to print: the first of these that is set.
    ui::DBGrid *Grid = nullptr;
    ui::DBGrid *cxGridTV = nullptr;
    ui::DBGrid *cxGridBandTV = nullptr;

    // The printed listing of a grid under a title: Listagem5 unless a program puts its own.
    using Listagem = std::function<void(TF_EntryGrid5 &lista, ui::DBGrid &grade, const QString &titulo)>;
    static Listagem ImprimeListagem;
    // The grid's TF_Listagem5 under the title, in the preview.
    static void Listagem5(TF_EntryGrid5 &lista, ui::DBGrid &grade, const QString &titulo);
    // The listing of one of the screen's grids (Grid, cxGridTV or cxGridBandTV) under the title.
    static std::unique_ptr<TF_Listagem5> CriaListagem(TF_EntryGrid5 &lista, ui::DBGrid &grade, const QString &titulo);

    // Copies every row of `origem` into `destino` (closed and reopened first, which empties its
    // cache), field by field in column order.
    static void CopiaCriterios(db::Query &origem, db::Query &destino);
    // The saved criteria's statement: no row, five text columns.
    static QStringList SqlCriterio();

    void Ativa_Desativa_Botoes();
    void CliqueTitulo(ui::DBGrid &grade, int coluna);
    void CliqueTituloCxGrid(QWidget *pGrid, int coluna);

    virtual void FormCreate() {}
    void FormShow() override;
    void FormClose() override;
    virtual void FormDestroy();
    void FormKeyPress(QChar &key) override;

    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_LocalizaClick();
    virtual void B_Pesquisa_PrincipalClick() {}
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();
    virtual void Novo1Click();
    virtual void Altera1Click();
    virtual void Exclui1Click();
    virtual void Filtro1Click();
    virtual void Imprime1Click();
    virtual void Sair1Click();

    virtual void MainTableAfterOpen();
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();

protected:
    void done(int result) override;

private:
    void LeDireitos();
};

// The user's rights from the server: true where the user may not insert, update or delete.
struct DireitosUsuario
{
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    static DireitosUsuario Le();
};

// A separator at the end of a tool bar (before its closing stretch).
QFrame *addSeparator(TToolBar *bar, const QString &name);
// Unhooks the data sources and grids of a form from their queries, for a form that goes before
// the queries it shows (or after its own queries, whose members go first).
void desligaControles(QWidget *form);
