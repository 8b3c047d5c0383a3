object QRXStandardViewer: TQRXStandardViewer
  Left = 0
  Top = 0
  Caption = 'DUD Odovid'
  ClientHeight = 542
  ClientWidth = 828
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  KeyPreview = True
  Position = poScreenCenter
  OnActivate = FormActivate
  OnClose = FormClose
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  OnResize = FormResize
  PixelsPerInch = 96
  TextHeight = 13
  object ToolBar1: TToolBar
    Left = 0
    Top = 0
    Width = 828
    Height = 34
    ButtonHeight = 32
    ButtonWidth = 32
    Flat = True
    Images = Images
    Wrapable = True
    object ZoomFit: TToolButton
      ImageIndex = 0
      Caption = 'Fit'
      ShowHint = True
      OnClick = ZoomFitClick
    end
    object ZoomToWidth: TToolButton
      ImageIndex = 1
      Caption = 'Width'
      ShowHint = True
      OnClick = ZoomToWidthClick
    end
    object Zoom100: TToolButton
      ImageIndex = 2
      Caption = '100%'
      ShowHint = True
      OnClick = Zoom100Click
    end
    object ZoomPickButton: TToolButton
      ImageIndex = 3
      Caption = 'Zoom'
      ShowHint = True
      OnClick = ZoomPickButtonClick
    end
    object ToolButton1: TToolButton
      Width = 8
      Style = tbsSeparator
    end
    object FirstPage: TToolButton
      ImageIndex = 4
      Caption = '|<'
      ShowHint = True
      Enabled = False
      OnClick = FirstPageClick
    end
    object PreviousPage: TToolButton
      ImageIndex = 5
      Caption = '<'
      ShowHint = True
      Enabled = False
      OnClick = PreviousPageClick
    end
    object nextpage: TToolButton
      ImageIndex = 6
      Caption = '>'
      ShowHint = True
      Enabled = False
      OnClick = nextpageClick
    end
    object LastPage: TToolButton
      ImageIndex = 7
      Caption = '>|'
      ShowHint = True
      Enabled = False
      OnClick = LastPageClick
    end
    object GotoPageButton: TToolButton
      ImageIndex = 8
      Caption = 'Go to'
      ShowHint = True
      OnClick = GotoPageButtonClick
    end
    object FindButton: TToolButton
      ImageIndex = 9
      Caption = 'Find'
      ShowHint = True
      OnClick = FindButtonClick
    end
    object Spacer1: TToolButton
      Width = 8
      Style = tbsSeparator
    end
    object PrintSetup: TToolButton
      ImageIndex = 10
      Caption = 'Setup'
      ShowHint = True
      Enabled = False
      OnClick = PrintSetupClick
    end
    object Print: TToolButton
      ImageIndex = 11
      Caption = 'Print'
      ShowHint = True
      Enabled = False
      OnClick = PrintClick
    end
    object Spacer4: TToolButton
      Width = 8
      Style = tbsSeparator
    end
    object SaveReport: TToolButton
      ImageIndex = 12
      Caption = 'Save'
      ShowHint = True
      Enabled = False
      OnClick = SaveReportClick
    end
    object LoadReport: TToolButton
      ImageIndex = 13
      Caption = 'Load'
      ShowHint = True
      Enabled = False
      OnClick = LoadReportClick
    end
    object Spacer5: TToolButton
      Width = 8
      Style = tbsSeparator
    end
    object copybutton: TToolButton
      ImageIndex = 14
      Caption = 'Copy'
      ShowHint = True
      Enabled = False
      OnClick = copybuttonClick
    end
    object cancelbutton: TToolButton
      ImageIndex = 15
      Caption = 'Cancel'
      ShowHint = True
      Enabled = False
      OnClick = cancelbuttonClick
    end
    object ExitButton: TToolButton
      ImageIndex = 16
      Caption = '&Close'
      ShowHint = True
      OnClick = ExitButtonClick
    end
  end
  object Tabs: TPageControl
    Left = 0
    Top = 34
    Width = 144
    Height = 488
    ActivePage = TabThumbs
    Align = alLeft
    TabOrder = 0
    object TabThumbs: TTabSheet
      Caption = 'Thumbnails'
      object ThumbGrid: TDrawGrid
        Left = 0
        Top = 0
        Width = 136
        Height = 460
        Align = alClient
        ColCount = 1
        DefaultColWidth = 90
        DefaultRowHeight = 90
        FixedCols = 0
        FixedRows = 0
        RowCount = 1
        Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect]
        ScrollBars = ssVertical
        TabOrder = 0
        OnDrawCell = ThumbGridDrawCell
        OnSelectCell = ThumbGridSelectCell
      end
    end
    object TabSearchResult: TTabSheet
      Caption = 'Search result'
      ImageIndex = 1
      object GroupBox1: TGroupBox
        Left = 0
        Top = 0
        Width = 136
        Height = 44
        Align = alTop
        Caption = 'Search text'
        TabOrder = 0
        object SearchTextLabel: TLabel
          Left = 8
          Top = 20
          Width = 120
          Height = 16
          AutoSize = False
        end
      end
      object Splitter2: TSplitter
        Left = 0
        Top = 44
        Width = 136
        Height = 3
        Cursor = crVSplit
        Align = alTop
      end
      object SearchResultBox: TListBox
        Left = 0
        Top = 47
        Width = 136
        Height = 413
        Align = alClient
        Enabled = False
        TabOrder = 1
        OnClick = SearchResultBoxClick
      end
    end
  end
  object Splitter1: TSplitter
    Left = 144
    Top = 34
    Width = 3
    Height = 488
  end
  object ScrollBox1: TScrollBox
    Left = 147
    Top = 34
    Width = 681
    Height = 488
    Align = alClient
    Color = clGray
    ParentColor = False
    TabOrder = 1
    object Image1: TImage
      Left = 0
      Top = 0
      Width = 10
      Height = 10
      IncrementalDisplay = True
      OnMouseDown = Image1MouseDown
      OnMouseMove = Image1MouseMove
    end
  end
  object StatusBar: TStatusBar
    Left = 0
    Top = 522
    Width = 828
    Height = 20
    Panels = <
      item
        Alignment = taRightJustify
        Text = '0%'
        Width = 80
      end
      item
        Text = 'Page'
        Width = 120
      end
      item
        Width = 200
      end
      item
        Width = 200
      end>
  end
  object Images: TImageList
    Height = 32
    Width = 32
    Left = 200
    Top = 88
  end
  object PrintDialog1: TPrintDialog
    Left = 232
    Top = 88
  end
  object Open1: TOpenDialog
    Left = 264
    Top = 88
  end
  object Zoommenu: TPopupMenu
    object N50: TMenuItem
      Caption = '50%'
      GroupIndex = 1
      RadioItem = True
      OnClick = N50Click
    end
    object N60: TMenuItem
      Caption = '60%'
      GroupIndex = 1
      RadioItem = True
      OnClick = N50Click
    end
    object N70: TMenuItem
      Caption = '70%'
      GroupIndex = 1
      RadioItem = True
      OnClick = N50Click
    end
    object N80: TMenuItem
      Caption = '80%'
      GroupIndex = 1
      RadioItem = True
      OnClick = N50Click
    end
    object N90: TMenuItem
      Caption = '90%'
      GroupIndex = 1
      RadioItem = True
      OnClick = N50Click
    end
    object N100: TMenuItem
      Caption = '100%'
      GroupIndex = 1
      RadioItem = True
      OnClick = N50Click
    end
    object N110: TMenuItem
      Caption = '110%'
      GroupIndex = 1
      RadioItem = True
      OnClick = N50Click
    end
    object N120: TMenuItem
      Caption = '120%'
      GroupIndex = 1
      RadioItem = True
      OnClick = N50Click
    end
    object N130: TMenuItem
      Caption = '130%'
      OnClick = N50Click
    end
    object N140: TMenuItem
      Caption = '140%'
      GroupIndex = 1
      RadioItem = True
      OnClick = N50Click
    end
    object N150: TMenuItem
      Caption = '150%'
      GroupIndex = 1
      RadioItem = True
      OnClick = N50Click
    end
    object N160: TMenuItem
      Caption = '160%'
      OnClick = N50Click
    end
    object N170: TMenuItem
      Caption = '170%'
      GroupIndex = 1
      RadioItem = True
      OnClick = N50Click
    end
    object N180: TMenuItem
      Caption = '180%'
      GroupIndex = 1
      RadioItem = True
      OnClick = N50Click
    end
    object N190: TMenuItem
      Caption = '190%'
      GroupIndex = 1
      RadioItem = True
      OnClick = N50Click
    end
    object N200: TMenuItem
      Caption = '200%'
      GroupIndex = 1
      RadioItem = True
      OnClick = N50Click
    end
  end
end
