object fSpreadGridsPrintPageSetupDialogEh: TfSpreadGridsPrintPageSetupDialogEh
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Page Setup'
  ClientHeight = 380
  ClientWidth = 636
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object pcPageSetup: TPageControl
    Left = 8
    Top = 8
    Width = 620
    Height = 328
    ActivePage = tsPage
    TabOrder = 0
    object tsPage: TTabSheet
      Caption = 'Page'
      object Label1: TLabel
        Left = 8
        Top = 10
        Width = 60
        Height = 13
        Caption = 'Orientation'
      end
      object Bevel1: TBevel
        Left = 80
        Top = 17
        Width = 520
        Height = 2
        Shape = bsTopLine
      end
      object Panel1: TPanel
        Left = 8
        Top = 26
        Width = 596
        Height = 56
        BevelOuter = bvNone
        TabOrder = 0
        object Image1: TImage
          Left = 16
          Top = 6
          Width = 32
          Height = 42
          OnClick = Image1Click
        end
        object Image2: TImage
          Left = 216
          Top = 11
          Width = 42
          Height = 32
          OnClick = Image2Click
        end
        object rbPortrait: TRadioButton
          Left = 56
          Top = 19
          Width = 140
          Height = 17
          Caption = 'Portrait'
          Checked = True
          TabOrder = 0
        end
        object rbLandscape: TRadioButton
          Left = 266
          Top = 19
          Width = 140
          Height = 17
          Caption = 'Landscape'
          TabOrder = 1
        end
      end
      object Label2: TLabel
        Left = 8
        Top = 96
        Width = 50
        Height = 13
        Caption = 'Scaling'
      end
      object Bevel2: TBevel
        Left = 80
        Top = 103
        Width = 520
        Height = 2
        Shape = bsTopLine
      end
      object Panel2: TPanel
        Left = 8
        Top = 114
        Width = 596
        Height = 76
        BevelOuter = bvNone
        TabOrder = 1
        object rdAdjust: TRadioButton
          Left = 16
          Top = 12
          Width = 90
          Height = 17
          Caption = 'Adjust to:'
          Checked = True
          TabOrder = 0
        end
        object neScale: TDBNumberEditEh
          Left = 110
          Top = 10
          Width = 60
          Height = 21
          DecimalPlaces = 0
          TabOrder = 1
        end
        object lPerNormalSize: TLabel
          Left = 184
          Top = 14
          Width = 100
          Height = 13
          Caption = '% normal size'
        end
        object rbFit: TRadioButton
          Left = 16
          Top = 44
          Width = 90
          Height = 17
          Caption = 'Fit to:'
          TabOrder = 2
        end
        object neFitToWide: TDBNumberEditEh
          Left = 110
          Top = 42
          Width = 50
          Height = 21
          DecimalPlaces = 0
          TabOrder = 3
        end
        object lPagesWideBy: TLabel
          Left = 174
          Top = 46
          Width = 80
          Height = 13
          Caption = 'page(s) wide by'
        end
        object neFitToTall: TDBNumberEditEh
          Left = 268
          Top = 42
          Width = 50
          Height = 21
          DecimalPlaces = 0
          TabOrder = 4
        end
        object lTall: TLabel
          Left = 332
          Top = 46
          Width = 30
          Height = 13
          Caption = 'tall'
        end
      end
    end
    object tsMargins: TTabSheet
      Caption = 'Margins'
      ImageIndex = 1
      object lLeftMargin: TLabel
        Left = 16
        Top = 16
        Width = 150
        Height = 13
        Caption = 'Left:'
        FocusControl = neLeftMargin
      end
      object neLeftMargin: TDBNumberEditEh
        Left = 16
        Top = 32
        Width = 90
        Height = 21
        DecimalPlaces = 1
        TabOrder = 0
      end
      object lRightMargin: TLabel
        Left = 216
        Top = 16
        Width = 150
        Height = 13
        Caption = 'Right:'
        FocusControl = neRightMargin
      end
      object neRightMargin: TDBNumberEditEh
        Left = 216
        Top = 32
        Width = 90
        Height = 21
        DecimalPlaces = 1
        TabOrder = 3
      end
      object lTopMargin: TLabel
        Left = 16
        Top = 72
        Width = 150
        Height = 13
        Caption = 'Top:'
        FocusControl = neTopMargin
      end
      object neTopMargin: TDBNumberEditEh
        Left = 16
        Top = 88
        Width = 90
        Height = 21
        DecimalPlaces = 1
        TabOrder = 1
      end
      object lBottomMargin: TLabel
        Left = 216
        Top = 72
        Width = 150
        Height = 13
        Caption = 'Bottom:'
        FocusControl = neBottomMargin
      end
      object neBottomMargin: TDBNumberEditEh
        Left = 216
        Top = 88
        Width = 90
        Height = 21
        DecimalPlaces = 1
        TabOrder = 2
      end
      object lHeaderMargin: TLabel
        Left = 16
        Top = 128
        Width = 150
        Height = 13
        Caption = 'Header:'
        FocusControl = neHeader
      end
      object neHeader: TDBNumberEditEh
        Left = 16
        Top = 144
        Width = 90
        Height = 21
        DecimalPlaces = 1
        TabOrder = 4
      end
      object lFooterMargin: TLabel
        Left = 216
        Top = 128
        Width = 150
        Height = 13
        Caption = 'Footer:'
        FocusControl = neFooter
      end
      object neFooter: TDBNumberEditEh
        Left = 216
        Top = 144
        Width = 90
        Height = 21
        DecimalPlaces = 1
        TabOrder = 5
      end
    end
    object tsHeaderFooter: TTabSheet
      Caption = 'Header/Footer'
      ImageIndex = 2
      object spFont: TSpeedButton
        Left = 8
        Top = 6
        Width = 36
        Height = 22
        Caption = 'Fnt'
        Hint = 'Change font'
        ParentShowHint = False
        ShowHint = True
        OnClick = spFontClick
      end
      object spInsertPageNo: TSpeedButton
        Left = 56
        Top = 6
        Width = 36
        Height = 22
        Caption = '#'
        Hint = 'Insert page number'
        ParentShowHint = False
        ShowHint = True
        OnClick = spInsertPageNoClick
      end
      object spInsertPages: TSpeedButton
        Left = 96
        Top = 6
        Width = 36
        Height = 22
        Caption = '##'
        Hint = 'Insert number of pages'
        ParentShowHint = False
        ShowHint = True
        OnClick = spInsertPagesClick
      end
      object spInsertDate: TSpeedButton
        Left = 136
        Top = 6
        Width = 36
        Height = 22
        Caption = 'D'
        Hint = 'Insert date'
        ParentShowHint = False
        ShowHint = True
        OnClick = spInsertDateClick
      end
      object spInsertShortDate: TSpeedButton
        Left = 176
        Top = 6
        Width = 36
        Height = 22
        Caption = 'SD'
        Hint = 'Insert short date'
        ParentShowHint = False
        ShowHint = True
        OnClick = spInsertShortDateClick
      end
      object spInsertLongDate: TSpeedButton
        Left = 216
        Top = 6
        Width = 36
        Height = 22
        Caption = 'LD'
        Hint = 'Insert long date'
        ParentShowHint = False
        ShowHint = True
        OnClick = spInsertLongDateClick
      end
      object spInsertTime: TSpeedButton
        Left = 256
        Top = 6
        Width = 36
        Height = 22
        Caption = 'T'
        Hint = 'Insert time'
        ParentShowHint = False
        ShowHint = True
        OnClick = spInsertTimeClick
      end
      object Label6: TLabel
        Left = 8
        Top = 38
        Width = 110
        Height = 13
        Caption = 'Header'
      end
      object Bevel3: TBevel
        Left = 124
        Top = 45
        Width = 476
        Height = 2
        Shape = bsTopLine
      end
      object lHeaderLeft: TLabel
        Left = 8
        Top = 56
        Width = 150
        Height = 13
        Caption = 'Left:'
        FocusControl = reHeaderLeft
      end
      object reHeaderLeft: TDBRichEditEh
        Left = 8
        Top = 72
        Width = 192
        Height = 88
        TabOrder = 0
      end
      object lHeaderCenter: TLabel
        Left = 208
        Top = 56
        Width = 150
        Height = 13
        Caption = 'Center:'
        FocusControl = reHeaderCenter
      end
      object reHeaderCenter: TDBRichEditEh
        Left = 208
        Top = 72
        Width = 192
        Height = 88
        TabOrder = 1
      end
      object lHeaderRight: TLabel
        Left = 408
        Top = 56
        Width = 150
        Height = 13
        Caption = 'Right:'
        FocusControl = reHeaderRight
      end
      object reHeaderRight: TDBRichEditEh
        Left = 408
        Top = 72
        Width = 192
        Height = 88
        TabOrder = 2
      end
      object Label7: TLabel
        Left = 8
        Top = 164
        Width = 110
        Height = 13
        Caption = 'Footer'
      end
      object Bevel4: TBevel
        Left = 124
        Top = 171
        Width = 476
        Height = 2
        Shape = bsTopLine
      end
      object lFooterLeft: TLabel
        Left = 8
        Top = 182
        Width = 150
        Height = 13
        Caption = 'Left:'
        FocusControl = reFooterLeft
      end
      object reFooterLeft: TDBRichEditEh
        Left = 8
        Top = 198
        Width = 192
        Height = 88
        TabOrder = 3
      end
      object lFooterCenter: TLabel
        Left = 208
        Top = 182
        Width = 150
        Height = 13
        Caption = 'Center:'
        FocusControl = reFooterCenter
      end
      object reFooterCenter: TDBRichEditEh
        Left = 208
        Top = 198
        Width = 192
        Height = 88
        TabOrder = 4
      end
      object lFooterRight: TLabel
        Left = 408
        Top = 182
        Width = 150
        Height = 13
        Caption = 'Right:'
        FocusControl = reFooterRight
      end
      object reFooterRight: TDBRichEditEh
        Left = 408
        Top = 198
        Width = 192
        Height = 88
        TabOrder = 5
      end
    end
  end
  object bOk: TButton
    Left = 468
    Top = 346
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object bCancel: TButton
    Left = 553
    Top = 346
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object FontDialog1: TFontDialog
    Left = 16
    Top = 344
  end
end
