object Form25: TForm25
  Left = 0
  Top = 0
  Caption = 'Детальный отчет по заявкам'
  ClientHeight = 600
  ClientWidth = 820
  Color = clBtnFace
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object VadidOro1: TVadidOro
    Left = 0
    Top = 0
    DataSet = i_Report
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = []
    Options = [FirstPageHeader, LastPageFooter]
    Page.Columns = 1
    Page.Orientation = poPortrait
    Page.PaperSize = A4
    Page.Values = (
        100.0
        2970.0
        100.0
        2100.0
        100.0
        100.0
        0.0)
    PrintIfEmpty = True
    PreviewInitialState = wsMaximized
    PrevInitialZoom = qrZoomToWidth
    ReportTitle = 'Детальный отчет по заявкам'
    Units = MM
    object TitleBand1: TQRBand
      Size.Values = (
          0.0
          1900.0)
      BandType = rbTitle
    end
    object QRGroup1: TQRGroup
      Size.Values = (
          105.0
          1900.0)
      Expression = ''
      FooterBand = QRBand2
      Master = VadidOro1
      object QRLabel1: TQRLabel
        Size.Values = (
            50.0
            0.0
            10.0
            1900.0)
        Alignment = taLeftJustify
        AutoSize = False
        Caption = 'QRLabel1'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -13
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel3: TQRLabel
        Size.Values = (
            40.0
            990.0
            60.0
            200.0)
        Alignment = taRightJustify
        AutoSize = False
        Caption = 'Брак'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel4: TQRLabel
        Size.Values = (
            40.0
            1200.0
            60.0
            240.0)
        Alignment = taRightJustify
        AutoSize = False
        Caption = 'Коробки'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel5: TQRLabel
        Size.Values = (
            40.0
            1450.0
            60.0
            200.0)
        Alignment = taRightJustify
        AutoSize = False
        Caption = 'Кол-во'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel6: TQRLabel
        Size.Values = (
            40.0
            1660.0
            60.0
            240.0)
        Alignment = taRightJustify
        AutoSize = False
        Caption = 'Сумма'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object QRChildBand1: TQRChildBand
      Size.Values = (
          20.0
          1900.0)
      ParentBand = QRGroup1
    end
    object QRGroup3: TQRGroup
      Size.Values = (
          50.0
          1900.0)
      Expression = 's_number'
      FooterBand = QRBand4
      LinkBand = QRBand4
      Master = VadidOro1
      object QRExpr6: TQRExpr
        Size.Values = (
            40.0
            0.0
            5.0
            1100.0)
        Alignment = taLeftJustify
        AutoSize = False
        AutoStretch = True
        WordWrap = True
        Expression = '''Заявка № ''+s_number'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -12
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object DetailBand1: TQRBand
      Size.Values = (
          45.0
          1900.0)
      BandType = rbDetail
      object QRDBText2: TQRDBText
        Size.Values = (
            40.0
            0.0
            2.0
            340.0)
        Alignment = taLeftJustify
        AutoSize = False
        AutoStretch = True
        WordWrap = True
        DataSet = i_Report
        DataField = 'marka'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText3: TQRDBText
        Size.Values = (
            40.0
            350.0
            2.0
            260.0)
        Alignment = taLeftJustify
        AutoSize = False
        AutoStretch = True
        WordWrap = True
        DataSet = i_Report
        DataField = 'vid'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText4: TQRDBText
        Size.Values = (
            40.0
            620.0
            2.0
            70.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = i_Report
        DataField = 'color'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRExpr1: TQRExpr
        Size.Values = (
            40.0
            700.0
            2.0
            280.0)
        Alignment = taLeftJustify
        AutoSize = False
        Expression = 'IF(naimen=0,''Готовая продукция'',''Заготовки'')'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText5: TQRDBText
        Size.Values = (
            40.0
            990.0
            2.0
            200.0)
        Alignment = taRightJustify
        AutoSize = False
        DataSet = i_Report
        DataField = 'brk'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText6: TQRDBText
        Size.Values = (
            40.0
            1200.0
            2.0
            240.0)
        Alignment = taRightJustify
        AutoSize = False
        DataSet = i_Report
        DataField = 'mass'
        Mask = '#0.00'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText7: TQRDBText
        Size.Values = (
            40.0
            1450.0
            2.0
            200.0)
        Alignment = taRightJustify
        AutoSize = False
        DataSet = i_Report
        DataField = 'kolvo'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText8: TQRDBText
        Size.Values = (
            40.0
            1660.0
            2.0
            240.0)
        Alignment = taRightJustify
        AutoSize = False
        DataSet = i_Report
        DataField = 'summa'
        Mask = '#0.00'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
    end
    object QRBand4: TQRBand
      Size.Values = (
          50.0
          1900.0)
      BandType = rbGroupFooter
      object QRExpr2: TQRExpr
        Size.Values = (
            40.0
            990.0
            5.0
            200.0)
        Alignment = taRightJustify
        AutoSize = False
        Expression = 'sum(brk)'
        ResetAfterPrint = True
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRExpr3: TQRExpr
        Size.Values = (
            40.0
            1200.0
            5.0
            240.0)
        Alignment = taRightJustify
        AutoSize = False
        Expression = 'sum(mass)'
        Mask = '#0.00'
        ResetAfterPrint = True
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRExpr4: TQRExpr
        Size.Values = (
            40.0
            1450.0
            5.0
            200.0)
        Alignment = taRightJustify
        AutoSize = False
        Expression = 'sum(kolvo)'
        ResetAfterPrint = True
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRExpr5: TQRExpr
        Size.Values = (
            40.0
            1660.0
            5.0
            240.0)
        Alignment = taRightJustify
        AutoSize = False
        Expression = 'sum(summa)'
        Mask = '#0.00'
        ResetAfterPrint = True
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
    end
    object QRBand2: TQRBand
      Size.Values = (
          60.0
          1900.0)
      BandType = rbGroupFooter
      object QRLabel2: TQRLabel
        Size.Values = (
            40.0
            0.0
            10.0
            300.0)
        Alignment = taLeftJustify
        AutoSize = False
        Caption = 'Итого:'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExpr10: TQRExpr
        Size.Values = (
            40.0
            990.0
            10.0
            200.0)
        Alignment = taRightJustify
        AutoSize = False
        Expression = 'sum(brk)'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExpr11: TQRExpr
        Size.Values = (
            40.0
            1200.0
            10.0
            240.0)
        Alignment = taRightJustify
        AutoSize = False
        Expression = 'sum(mass)'
        Mask = '#0.00'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExpr12: TQRExpr
        Size.Values = (
            40.0
            1450.0
            10.0
            200.0)
        Alignment = taRightJustify
        AutoSize = False
        Expression = 'sum(kolvo)'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExpr13: TQRExpr
        Size.Values = (
            40.0
            1660.0
            10.0
            240.0)
        Alignment = taRightJustify
        AutoSize = False
        Expression = 'sum(summa)'
        Mask = '#0.00'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object QRBand6: TQRBand
      Size.Values = (
          50.0
          1900.0)
      BandType = rbPageFooter
      object QRSysData1: TQRSysData
        Size.Values = (
            40.0
            1500.0
            10.0
            400.0)
        Alignment = taRightJustify
        AutoSize = False
        Data = qrsPageNumber
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
    end
  end
  object i_Report: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'data2'
        DataType = ftDateTime
        Value = Null
      end
      item
        Name = 'data1'
        DataType = ftDateTime
        Value = Null
      end>
    SQL.Strings = (
        'select inventory_items.marka, vid_oper.vid vid, oper.naimen, inventory_items.nom, sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, '
        'sum((kol_vo-brak)*smena.cena) as summa, color, round((inventory_items.massa*sum(smena.kol_vo))::numeric,2) as mass, doc_in.s_number  '
        'from accounts_dep.inventory_items,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper, mnf_doc.doc doc_in where smena.o_id=oper.id and smena.i_id=inventory_items.id '
        'and smena.o_id=oper.id and oper.vid=vid_oper.id and smena.data<:data2 and '
        'smena.data>=:data1 and doc_in.id = smena.id_doc group by  s_number, inventory_items.nom, marka, vid_oper.vid, oper.naimen, color,massa '
        'order by s_number, inventory_items.nom,marka, vid_oper.vid, oper.naimen, color, massa')
    Left = 40
    Top = 40
  end
end
